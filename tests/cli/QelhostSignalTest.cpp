// A stop signal while qelhost waits on a pipe: every result so far and the summary are
// written, then the process ends as the signal would have (status 128 + N).
#include <csignal>
#include <filesystem>
#include <string>

#include "QelhostFixture.h"

namespace {

class QelhostSignalTest : public QelhostTest, public testing::WithParamInterface<int> {};

std::size_t Lines(const std::string& text)
{
    std::size_t count = 0;
    for (const char c : text)
        count += c == '\n' ? 1 : 0;
    return count;
}

// `threads` as --threads takes it: the lines are parsed in blocks, and still none is lost.
void ExpectEveryResultThenTheSignal(const std::string& folder, int signal, const char* threads)
{
    std::string input;
    for (int i = 0; i < 1000; ++i)
        input += "{\"TEST_IN\": 1}\n";
    const CProcessResult result =
        RunSignalled(QELHOST_PATH, {"--module", TEST_MODULE_PATH, "--threads", threads, "-"}, input, folder, signal);
    EXPECT_EQ(result.m_status, 128 + signal);
    EXPECT_EQ(Lines(result.m_out), 1000u);
    EXPECT_NE(result.m_out.find("{\"n\": 1000, \"TEST_OUT\": 1, \"TEST_COUNT\": 1000,"), std::string::npos);
    EXPECT_EQ(result.m_err.rfind("qelhost: 1000 messages, 4000 writes, ", 0), 0u) << result.m_err;
}

TEST_P(QelhostSignalTest, WritesEveryResultAndTheSummaryThenEndsByTheSignal)
{
    ExpectEveryResultThenTheSignal(m_folder.Path(), GetParam(), "1");
}

TEST_P(QelhostSignalTest, WithThreadsWritesEveryResultAndTheSummaryThenEndsByTheSignal)
{
    ExpectEveryResultThenTheSignal(m_folder.Path(), GetParam(), "4");
}

// The report's files in `folder`, by name.
std::string ReportFiles(const std::filesystem::path& folder)
{
    std::string files;
    for (const char* name : {"tunnels.jsonl", "sip.jsonl", "messages.jsonl", "tasks.jsonl", "traffic.jsonl"})
        files += std::string(name) + ":\n" + ReadFile(folder / name);
    return files;
}

// A capture on a pipe left open: the frame reader waits in its read when the signal comes. The
// session report, inline or on a thread of its own, writes every record as the whole capture's run does.
TEST_P(QelhostSignalTest, CaptureOnAPipeGivesEveryFrameItHadAndTheSummary)
{
    const std::string capture = ReadFile(std::string(EXAMPLES_DIR) + "/calls.pcap");
    const std::filesystem::path wholeReport = m_folder.Path() / "whole";
    const CProcessResult whole =
        RunProcess(QELHOST_PATH, {"--report", wholeReport.string(), "-"}, capture, m_folder.Path());
    ASSERT_EQ(whole.m_status, 0) << whole.m_err;
    ASSERT_NE(ReadFile(wholeReport / "sip.jsonl"), "");
    for (const char* threads : {"1", "4"}) {
        const std::filesystem::path report = m_folder.Path() / (std::string("threads-") + threads);
        const CProcessResult result =
            RunSignalled(QELHOST_PATH, {"--threads", threads, "--report", report.string(), "-"}, capture,
                         m_folder.Path(), GetParam());
        EXPECT_EQ(result.m_status, 128 + GetParam()) << result.m_err;
        EXPECT_EQ(result.m_out, whole.m_out);
        // The same summary, its counts and the frames decoded, and no report of damage.
        const std::string counts = whole.m_err.substr(0, whole.m_err.find(" writes, ") + 9);
        EXPECT_EQ(result.m_err.rfind(counts, 0), 0u) << result.m_err;
        EXPECT_NE(result.m_err.find(" decoded"), std::string::npos) << result.m_err;
        EXPECT_EQ(result.m_err.find("cut short"), std::string::npos) << result.m_err;
        EXPECT_EQ(ReportFiles(report), ReportFiles(wholeReport)) << threads << " threads";
    }
}

INSTANTIATE_TEST_SUITE_P(StopSignals, QelhostSignalTest, testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const testing::TestParamInfo<int>& info) {
                             return info.param == SIGINT ? "Interrupt" : info.param == SIGTERM ? "Terminate" : "HangUp";
                         });

} // namespace
