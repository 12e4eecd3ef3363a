// Capture times on output lines ("ts"), checked against tshark's epoch time column,
// and carried through --show-input ("@ts") so that its output replays to the same results.
#include <map>
#include <regex>
#include <sstream>

#include "DecodeTestSupport.h"
#include "QelhostFixture.h"

namespace {

// Each frame's time as the text after "ts": on qelhost's lines; every message of a frame carries the same.
std::map<std::uint64_t, std::string> TimesByFrame(const std::string& output)
{
    static const std::regex kHead(
        R"(^\{"n": [0-9]+, "frame": ([0-9]+)(?:, "frames": \[[0-9, ]+\])?, "ts": (-?[0-9.]+)[,}])");
    std::map<std::uint64_t, std::string> times;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        EXPECT_TRUE(std::regex_search(line, match, kHead)) << line;
        if (match.empty())
            continue;
        const auto inserted = times.emplace(std::stoull(match[1].str()), match[2].str());
        EXPECT_EQ(inserted.first->second, match[2].str()) << line;
    }
    return times;
}

// The lines without their "frame" and "frames" members: what a recording of the same messages gives.
std::string WithoutFrames(const std::string& output)
{
    return std::regex_replace(output, std::regex(R"(, "frames?": (\[[0-9, ]+\]|[0-9]+))"), "");
}

class QelhostTimeTest : public QelhostTest {
protected:
    CProcessResult Shell(const std::string& command) const
    {
        return RunProcess("/bin/sh", {"-c", command}, "", m_folder.Path());
    }
    // tshark's epoch time of every frame, in the capture's own precision.
    std::vector<std::string> TsharkTimes(const std::string& capture) const
    {
        const CProcessResult result = Shell("tshark -n -r '" + capture + "' -t e -T fields -e _ws.col.Time");
        EXPECT_EQ(result.m_status, 0) << result.m_err;
        std::vector<std::string> times;
        std::istringstream lines(result.m_out);
        for (std::string line; std::getline(lines, line);)
            times.push_back(line);
        return times;
    }
};

TEST_F(QelhostTimeTest, EveryLineCarriesItsFramesTimeAsTsharkPrintsIt)
{
    // Microsecond pcap, pcapng, and a nanosecond pcap whose times need all nine decimals.
    const std::string nanoseconds = (m_folder.Path() / "nanoseconds.pcap").string();
    const CProcessResult made =
        Shell("editcap -F nsecpcap -t 0.000000123 '" + ExampleFile("ptt-call.pcap") + "' '" + nanoseconds + "'");
    ASSERT_EQ(made.m_status, 0) << made.m_err;
    for (const std::string& capture : {ExampleFile("ptt-call.pcap"), DataFile("ptt-call.pcapng"), nanoseconds}) {
        const CProcessResult result = Run("", {capture});
        ASSERT_EQ(result.m_status, 0) << result.m_err;
        const std::map<std::uint64_t, std::string> times = TimesByFrame(result.m_out);
        const std::vector<std::string> expected = TsharkTimes(capture);
        ASSERT_FALSE(times.empty()) << capture;
        for (const auto& [frame, time] : times) {
            ASSERT_LE(frame, expected.size()) << capture;
            EXPECT_EQ(time, expected[frame - 1]) << capture << " frame " << frame;
        }
    }
    EXPECT_NE(Run("", {nanoseconds}).m_out.find(R"("ts": 1700000000.000000123, )"), std::string::npos);
}

TEST_F(QelhostTimeTest, ShownInputReplaysToTheSameResultsAndTimes)
{
    for (const std::string& capture : {ExampleFile("ptt-call.pcap"), DataFile("ptt-call.pcapng")}) {
        const std::vector<std::string> module = {"--module", CDMA_MODULE_PATH, "-q"};
        std::vector<std::string> show = module;
        show.insert(show.end(), {"--show-input", capture});
        const CProcessResult shown = RunBare("", show);
        ASSERT_EQ(shown.m_status, 0) << shown.m_err;
        m_folder.Write("shown.jsonl", shown.m_out);
        std::vector<std::string> direct = module;
        direct.push_back(capture);
        std::vector<std::string> replay = module;
        replay.push_back("shown.jsonl");
        const CProcessResult fromCapture = RunBare("", direct);
        const CProcessResult fromRecording = RunBare("", replay);
        EXPECT_EQ(fromRecording.m_err, "");
        EXPECT_EQ(fromRecording.m_out, WithoutFrames(fromCapture.m_out)) << capture;
        EXPECT_NE(fromRecording.m_out.find(R"("ts": 1700000000.)"), std::string::npos);
    }
}

} // namespace

// A message's time is its own "@ts" member's, spelt as it is: not one of the same
// name inside another member's value, nor the white space after the number.
TEST_F(QelhostTimeTest, TimeIsTheLinesOwnMember)
{
    const CProcessResult result = Run(R"({"UNREAD": {"@ts": 5}, "@ts": 1700000000.25 , "TEST_IN": 1})"
                                      "\n");
    EXPECT_EQ(result.m_status, 0) << result.m_err;
    EXPECT_EQ(result.m_out.rfind(R"({"n": 1, "ts": 1700000000.25, )", 0), 0u) << result.m_out;
}
