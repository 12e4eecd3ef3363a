// Replaying allocates nothing per message once warm (text values aside, and
// these messages hold none): a recording twice as long costs no more allocations,
// on one thread or several.
#include <gtest/gtest.h>

#include <fstream>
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

constexpr const char* kMessages[] = {
    R"({"TEST_IN": {"u32": 7}, "TEST_PNS": [1, 2, {"u16": 3}], "X": 1.5, "Y": true, "Z": null, "@ts": 1.000000001})",
    R"({"TEST_IN": -5, "TEST_OVERWRITE": {"i64": -9223372036854775808}, "A": {"ipv4": "10.0.0.1", "status": 2}})",
    R"({"@": "reset"})",
    R"({"TEST_PNS": [20, 10], "B": 18446744073709551615})",
};

std::string Recording(int rounds)
{
    std::string text;
    for (int round = 0; round < rounds; ++round)
        for (const char* line : kMessages)
            text.append(line).push_back('\n');
    return text;
}

// With threads, the blocks of lines and their data states are kept from block to block.
class ReplayAllocation : public testing::TestWithParam<unsigned> {};

TEST_P(ReplayAllocation, NoAllocationPerMessageOnceWarm)
{
    std::string error;
    ASSERT_TRUE(CModuleLoader::Load(TEST_MODULE_PATH, error)) << error;
    CScratchFolder folder;
    const std::string shorter = folder.Write("shorter.jsonl", Recording(500));
    const std::string longer = folder.Write("longer.jsonl", Recording(1000));

    COutputSink sink;
    ASSERT_TRUE(sink.Open("/dev/null", error)) << error;
    CRunProgress progress(true);
    CArrayAttributes arrays(GetSchema());
    // What the command line adds per line costs nothing per line either.
    CWriterOptions writerOptions;
    writerOptions.m_vecFields = {GetSchema().GetAttributeId("X"), GetSchema().GetAttributeId("TEST_IN")};
    writerOptions.m_bInt64AsString = true;
    CMessageWriter writer(sink, GetSchema(), arrays, writerOptions);
    CReplayOptions options;
    options.m_bReportUnread = true;
    options.m_threads = GetParam();
    CReplay replay(GetListenerFactory(), GetSchema(), arrays, writer, sink, progress, options);

    // The first inputs warm every buffer; each input then costs the same few
    // allocations for its analysis, however many messages it holds. With threads, the
    // first input's names are new to the followers, so a second one warms their blocks.
    for (const std::string& path : {longer, longer, shorter})
        ASSERT_EQ(replay.ReplayInputs({path}), kExitOk);
    std::size_t counts[2] = {};
    int position = 0;
    for (const std::string& path : {shorter, longer}) {
        const CHeapCounter counter;
        ASSERT_EQ(replay.ReplayInputs({path}), kExitOk);
        counts[position++] = counter.Count();
    }
    EXPECT_EQ(counts[0], counts[1]);
    EXPECT_EQ(progress.Counts().m_messages, 3u * (1000 + 1000 + 500 + 500 + 1000));
}

INSTANTIATE_TEST_SUITE_P(Threads, ReplayAllocation, testing::Values(1U, 4U));

} // namespace
