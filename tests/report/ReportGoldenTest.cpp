// Whole runs of qelhost --report against expected report folders: each case runs
//     qelhost --module cdma_listeners -q --threads N [--report SCRATCH] ARGUMENTS
// in the source folder, and every file of SCRATCH must equal the file of the same
// name in the case's folder, standard output its "stdout" file (empty when absent),
// with nothing on standard error and status 0, the report inline (one thread) and on a thread
// of its own alike. QEL_UPDATE_GOLDEN=1 rewrites them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "QelhostProcess.h"

namespace {

namespace fs = std::filesystem;

struct CReportCase {
    const char* m_name;
    const char* m_expected; // the folder of expected files, below the source folder
    std::vector<std::string> m_arguments;
    bool m_bFiles = true; // with --report
};

void PrintTo(const CReportCase& report, std::ostream* out) { *out << report.m_name; }

// The message lines are another test's business: they go to /dev/null.
const CReportCase kCases[] = {
    {"Example", "examples/report/ptt-call", {"-o", "/dev/null", "examples/ptt-call.pcap"}},
    {"NeighbourLists", "tests/report/golden/neighbour-lists", {"-o", "/dev/null", "examples/neighbour-lists.jsonl"}},
    {"Calls", "tests/report/golden/calls", {"-o", "/dev/null", "--indication", "5062=8", "examples/calls.pcap"}},
    // The answered call spans the rotation: one record, as from the whole capture.
    {"RotatedCallsOneAnalysis",
     "tests/report/golden/calls-rotated",
     {"-o", "/dev/null", "--one-analysis", "--indication", "5062=8", "tests/report/data/calls_00000.pcap",
      "tests/report/data/calls_00001.pcap"}},
    {"CallsAsCsv",
     "tests/report/golden/calls-csv",
     {"-o", "/dev/null", "--report-format", "csv", "--indication", "5062=8", "examples/calls.pcap"}},
    // Calls between two sipp instances taken with tcpdump: answered, rejected 486, cancelled, not answered
    // (480), re-INVITE; each capture its own analysis.
    {"SippCalls",
     "tests/report/golden/sipp-calls",
     {"-o", "/dev/null", "tests/captures/real/sip-answered.pcap", "tests/captures/real/sip-rejected-486.pcap",
      "tests/captures/real/sip-cancelled.pcap", "tests/captures/real/sip-unanswered.pcap",
      "tests/captures/real/sip-reinvite.pcap"}},
    // SIP over TCP, keyed by its Call-ID and connection (the tracker gives it no session ID); its INVITE
    // spans segments, which the decoder does not join, so the dialogue is first seen at the 180.
    {"SippCallOverTcp", "tests/report/golden/sipp-tcp", {"-o", "/dev/null", "tests/captures/real/sip-tcp.pcap"}},
    // The same sipp calls inside a registered A11 tunnel.
    {"SippCallsInATunnel",
     "tests/report/golden/sipp-tunnel",
     {"-o", "/dev/null", "tests/captures/tunnel/tunnel-answered.pcap", "tests/captures/tunnel/tunnel-reinvite.pcap"}},
    {"CallsTable",
     "tests/report/golden/calls-table",
     {"--calls", "--indication", "5062=8", "examples/calls.pcap"},
     false},
};

constexpr const char* kStdoutFile = "stdout";

class ReportGoldenTest : public testing::TestWithParam<CReportCase> {};

// One run of a case; `update` rewrites its expected files instead.
void ExpectFilesMatch(const CReportCase& report, const char* threads, bool update)
{
    const CScratchFolder scratch;
    const fs::path written = scratch.Path() / "report";
    std::vector<std::string> arguments = {"--module", CDMA_MODULE_PATH, "-q", "--threads", threads};
    if (report.m_bFiles) {
        arguments.push_back("--report");
        arguments.push_back(written.string());
    }
    arguments.insert(arguments.end(), report.m_arguments.begin(), report.m_arguments.end());
    const CProcessResult result = RunProcess(QELHOST_PATH, arguments, "", SOURCE_DIR);
    EXPECT_EQ(result.m_err, "");
    ASSERT_EQ(result.m_status, 0);
    const fs::path expected = fs::path(SOURCE_DIR) / report.m_expected;
    if (update) {
        fs::remove_all(expected);
        fs::create_directories(expected);
    }
    std::set<std::string> names;
    fs::create_directories(written);
    for (const fs::directory_entry& entry : fs::directory_iterator(written)) {
        const std::string name = entry.path().filename().string();
        names.insert(name);
        if (update)
            fs::copy_file(entry.path(), expected / name);
        else
            EXPECT_EQ(ReadFile(entry.path()), ReadFile(expected / name)) << name;
    }
    if (update && !result.m_out.empty())
        std::ofstream(expected / kStdoutFile, std::ios::binary) << result.m_out;
    if (update)
        return;
    const fs::path out = expected / kStdoutFile;
    EXPECT_EQ(result.m_out, fs::exists(out) ? ReadFile(out) : std::string());
    for (const fs::directory_entry& entry : fs::directory_iterator(expected)) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == kStdoutFile || names.count(name) == 1) << name << " was not written";
    }
}

TEST_P(ReportGoldenTest, FilesMatch)
{
    const bool update = std::getenv("QEL_UPDATE_GOLDEN") != nullptr;
    for (const char* threads : {"1", "4"}) {
        SCOPED_TRACE(std::string("--threads ") + threads);
        ExpectFilesMatch(GetParam(), threads, update && threads[0] == '1');
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ReportGoldenTest, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.m_name); });

} // namespace
