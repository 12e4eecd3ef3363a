// Attribute names no listener reads are passed over: they take no ID in the
// schema, change no result, and a recording of twice as many such names costs
// no more allocations than the table of their hashes growing once more.
#include <gtest/gtest.h>

#include <string>

#include "CListenerFactory.h"
#include "CModuleLoader.h"
#include "CSchema.h"
#include "HeapCounter.h"
#include "QelhostProcess.h"
#include "common/COutputSink.h"
#include "common/ExitStatus.h"
#include "output/CMessageWriter.h"
#include "recording/CArrayAttributes.h"
#include "run/CReplay.h"
#include "run/CRunProgress.h"

namespace {

// Each line a read attribute and `names` made-up ones, new on every line (distinct
// from the other recordings' by `tag`), one of them an array and one a bad value.
std::string Recording(char tag, int lines, int names)
{
    std::string text;
    int next = 0;
    for (int line = 0; line < lines; ++line) {
        text += "{\"TEST_IN\": " + std::to_string(line);
        for (int name = 0; name < names; ++name)
            text +=
                std::string(", \"") + tag + std::to_string(next++) + "\": " + (name == 0 ? "[1, 2]" : "{\"u8\": 999}");
        text += "}\n";
    }
    return text;
}

TEST(UnreadNames, TakeNoIdAndChangeNoResult)
{
    const CScratchFolder folder;
    const std::vector<std::string> arguments = {"--module", TEST_MODULE_PATH, "-"};
    const CProcessResult plain = RunProcess(QELHOST_PATH, arguments, Recording('P', 3, 0), folder.Path());
    const CProcessResult unread = RunProcess(QELHOST_PATH, arguments, Recording('Q', 3, 5), folder.Path());
    ASSERT_EQ(plain.m_status, 0) << plain.m_err;
    EXPECT_EQ(unread.m_status, 0) << unread.m_err;
    EXPECT_EQ(unread.m_out, plain.m_out);
    // Named once each, the first ten; the rest counted.
    EXPECT_NE(unread.m_err.find("attribute \"Q9\" is not read by any listener\n"), std::string::npos) << unread.m_err;
    EXPECT_EQ(unread.m_err.find("\"Q10\""), std::string::npos) << unread.m_err;
    EXPECT_NE(unread.m_err.find(", 5 more attribute names not read by any listener\n"), std::string::npos)
        << unread.m_err;
}

TEST(UnreadNames, CostOnlyTheirHashTableGrowing)
{
    std::string error;
    ASSERT_TRUE(CModuleLoader::Load(TEST_MODULE_PATH, error)) << error;
    CScratchFolder folder;
    const std::string warm = folder.Write("warm.jsonl", Recording('W', 4000, 2));
    const std::string fewer = folder.Write("fewer.jsonl", Recording('F', 4000, 2));
    const std::string more = folder.Write("more.jsonl", Recording('M', 4000, 4));

    COutputSink sink;
    ASSERT_TRUE(sink.Open("/dev/null", error)) << error;
    CRunProgress progress(true);
    CArrayAttributes arrays(GetSchema());
    CMessageWriter writer(sink, GetSchema(), arrays, CWriterOptions());
    CReplayOptions options;
    options.m_bReportUnread = true;
    CReplay replay(GetListenerFactory(), GetSchema(), arrays, writer, sink, progress, options);
    ASSERT_EQ(replay.ReplayInputs({warm}), kExitOk);

    std::size_t counts[2] = {};
    int position = 0;
    for (const std::string& path : {fewer, more}) {
        const CHeapCounter counter;
        ASSERT_EQ(replay.ReplayInputs({path}), kExitOk);
        counts[position++] = counter.Count();
    }
    // 8,000 more names than the warm-up's, then 8,000 more again: the table doubles once each time.
    EXPECT_LE(counts[1], counts[0] + 2);
    for (const char* name : {"W0", "F7999", "M15999"})
        EXPECT_EQ(GetSchema().FindAttributeId(name), kQelNoAttribute) << name;
    EXPECT_NE(GetSchema().FindAttributeId("TEST_IN"), kQelNoAttribute);
}

} // namespace
