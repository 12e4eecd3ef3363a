// Replaying allocates nothing per message once warm (text values aside, and
// these messages hold none): a recording twice as long costs no more allocations,
// on one thread or several.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "CListenerFactory.h"
#include "CModuleLoader.h"
#include "CReportDirectory.h"
#include "CSchema.h"
#include "CSessionReport.h"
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

// The allocations of replaying `shorter`, then `longer`, each its own analysis, after `warming`
// has been replayed to warm every buffer; false when a replay fails.
bool CountAllocations(CReplay& replay, const std::vector<std::string>& warming, const std::string& shorter,
                      const std::string& longer, std::size_t (&counts)[2])
{
    for (const std::string& path : warming)
        if (replay.ReplayInputs({path}) != kExitOk)
            return false;
    int position = 0;
    for (const std::string& path : {shorter, longer}) {
        const CHeapCounter counter;
        if (replay.ReplayInputs({path}) != kExitOk)
            return false;
        counts[position++] = counter.Count();
    }
    return true;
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

    // Once warm, each input costs the same few allocations for its analysis, however many messages it holds.
    std::size_t counts[2] = {};
    // With threads, the first input's names are new to the threads that parse ahead, so a second
    // one warms their blocks.
    ASSERT_TRUE(CountAllocations(replay, {longer, longer, shorter}, shorter, longer, counts));
    EXPECT_EQ(counts[0], counts[1]);
    EXPECT_EQ(progress.Counts().m_messages, 3u * (1000 + 1000 + 500 + 500 + 1000));
}

// A call's traffic in one tunnel, a round every 0.4 s: a media packet, an in-dialogue request and a
// provisional answer, each a line of messages.jsonl, counted in the tunnel and in its second's traffic.
std::string CallRecording(int rounds)
{
    const std::string tunnel = R"("ATTR_ID_GRE_KEY": {"u32": 7}, "ATTR_ID_IP_DIR": {"u8": 2}, )";
    const std::string sip =
        R"("ATTR_ID_INTERNET_PROT_INDICATION": {"i16": 7}, "ATTR_ID_GPRS_IP_PROTOCOL": {"u8": 17}, )"
        R"("ATTR_ID_GPRS_IP_SOURCE_ADDRESS": {"ipv4": "10.0.0.1"}, )"
        R"("ATTR_ID_GPRS_IP_DEST_ADDRESS": {"ipv4": "10.0.0.2"}, "ATTR_ID_SIP_CALL_ID": {"text": "c1"}, )";
    std::string text;
    for (int round = 0; round < rounds; ++round) {
        const std::string ts = R"({"@ts": )" + std::to_string(1000 + round * 0.4) + ", ";
        const std::string cseq = std::to_string(round + 2);
        text += ts + tunnel +
                R"("ATTR_ID_INTERNET_PROT_INDICATION": {"i16": 9}, "ATTR_ID_GPRS_IP_TOTAL_LENGTH": {"u16": 200}})";
        text += '\n' + ts + tunnel + sip + R"("ATTR_SIP_CSEQ": {"u32": )" + cseq +
                R"(}, "ATTR_ID_SIP_REQUEST_METHOD_TYPE": {"u32": )" + (round == 0 ? "3" : "9") + "}}\n";
        text += ts + tunnel + sip +
                R"("ATTR_SIP_CSEQ": {"u32": 1}, "ATTR_ID_SIP_REQUEST_METHOD_TYPE": {"u32": 3}, )"
                R"("ATTR_ID_SIP_RESPONSE_STATUS_CODE": {"u32": 180}})"
                "\n";
    }
    return text;
}

// The session report adds no allocation per message once warm, inline or on a thread of its own (whose
// blocks of copies are kept from block to block): what a run costs with it, less what the same run costs
// without it, is the same for a recording twice as long (which also cancels the text values' blocks that
// the sanitizer build counts). One thread parses: with threads the sanitizer build also counts the text
// values' blocks of the threads that parse ahead, whose share of the lines varies from run to run; the
// run above checks the threads.
class ReplayReportAllocation : public testing::TestWithParam<bool> {};

TEST_P(ReplayReportAllocation, ReportAddsNoAllocationPerMessageOnceWarm)
{
    std::string error;
    ASSERT_TRUE(CModuleLoader::Load(TEST_MODULE_PATH, error)) << error;
    CScratchFolder folder;
    const std::string shorter = folder.Write("shorter.jsonl", CallRecording(500));
    const std::string longer = folder.Write("longer.jsonl", CallRecording(1000));

    COutputSink sink;
    ASSERT_TRUE(sink.Open("/dev/null", error)) << error;
    CArrayAttributes arrays(GetSchema());
    CReportDirectory files(EReportFormat::kJsonLines);
    ASSERT_TRUE(files.Open((folder.Path() / "report").string(), error)) << error;
    CSessionReport report(GetSchema(), files, CReportSettings{});
    // Allocations of each input, without the report and with it, once both are warm.
    std::size_t counts[2][2] = {};
    for (int reported = 0; reported < 2; ++reported) {
        CRunProgress progress(true);
        CMessageWriter writer(sink, GetSchema(), arrays, CWriterOptions{});
        CReplayOptions options;
        options.m_pReport = reported != 0 ? &report : nullptr;
        options.m_bReportThread = GetParam();
        CReplay replay(GetListenerFactory(), GetSchema(), arrays, writer, sink, progress, options);
        ASSERT_TRUE(CountAllocations(replay, {longer, shorter}, shorter, longer, counts[reported]));
    }
    EXPECT_EQ(counts[1][0] - counts[0][0], counts[1][1] - counts[0][1]);
    std::string closed;
    EXPECT_TRUE(files.Close(closed)) << closed;
    // Each input's records were written: one dialogue each, two SIP messages a round.
    std::ifstream messages((folder.Path() / "report").string() + "/messages.jsonl");
    std::size_t lines = 0;
    for (std::string line; std::getline(messages, line);)
        ++lines;
    EXPECT_EQ(lines, 2u * (1000 + 500 + 500 + 1000));
    EXPECT_EQ(report.Counts().m_dialogues, 4u);
}

INSTANTIATE_TEST_SUITE_P(ReportThread, ReplayReportAllocation, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "OwnThread" : "Inline"; });

INSTANTIATE_TEST_SUITE_P(Threads, ReplayAllocation, testing::Values(1U, 4U));

} // namespace
