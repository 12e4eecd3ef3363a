// qelhost --state and --with-tunnel through the real process: the dialogues each state picks and
// how it combines with other kinds, that its first pass writes and counts nothing (a run is the
// same as selecting the same dialogues by Call-ID), several inputs and one analysis of them, and
// the inputs that cannot be read twice.
#include <sys/stat.h>

#include <filesystem>
#include <regex>
#include <set>

#include "DecodeTestSupport.h"
#include "QelhostFixture.h"

namespace {

// examples/calls.pcap, whose fourth call is PTT signalling on port 5062: frames 1 to 4 register two
// tunnels; the calls answered (5-10, 19-23), cancelled (11-16), unanswered (17, 18), busy (24-27) and
// ongoing (28-30) follow.
const std::vector<std::string> kCallsOptions = {"--indication", "5062=8"};

std::set<std::uint64_t> Range(std::uint64_t first, std::uint64_t last, std::set<std::uint64_t> more = {})
{
    for (std::uint64_t frame = first; frame <= last; ++frame)
        more.insert(frame);
    return more;
}

// The summary without its timing, which differs from run to run.
std::string Untimed(const std::string& err)
{
    static const std::regex kTiming("[0-9.]+ s, [0-9]+ messages/s");
    return std::regex_replace(err, kTiming, "");
}

class QelhostStateTest : public QelhostTest {
protected:
    CProcessResult Qelhost(std::vector<std::string> arguments, const std::string& input = "") const
    {
        arguments.insert(arguments.begin(), {"--module", CDMA_MODULE_PATH});
        return RunBare(input, arguments);
    }
    std::string Path(const std::string& name) const { return (m_folder.Path() / name).string(); }
};

TEST_F(QelhostStateTest, EachStatePicksTheMessagesOfItsDialoguesAndMeetsTheOtherKinds)
{
    struct CCase {
        std::vector<std::string> m_arguments;
        std::set<std::uint64_t> m_frames; // of the lines printed
    };
    const CCase cases[] = {
        {{"--state", "completed"}, Range(5, 10, Range(19, 23))},
        {{"--state", "cancelled"}, Range(11, 16)},
        // Cut off by the end of the input, not given up on: setup, not unanswered.
        {{"--state", "setup"}, {17, 18}},
        {{"--state", "unanswered"}, {}},
        // Alternatives within the kind; with another kind, both must hold.
        {{"--state", "rejected", "--state", "in-call"}, Range(24, 30)},
        {{"--state", "completed", "--until", "1700003610"}, Range(5, 10)},
        {{"--state", "completed", "--call", "busy-2@10.200.0.15"}, {}},
        // The call widened to its tunnel: its registration; the other calls of the tunnel lie outside its span.
        {{"--with-tunnel", "--call", "answered-1@10.64.1.1"}, Range(5, 10, Range(19, 23, {1, 2}))},
        {{"--with-tunnel", "--state", "rejected"}, Range(24, 27, {1, 2})},
    };
    for (const CCase& c : cases) {
        std::vector<std::string> arguments = kCallsOptions;
        arguments.push_back("-q");
        arguments.insert(arguments.end(), c.m_arguments.begin(), c.m_arguments.end());
        arguments.push_back(ExampleFile("calls.pcap"));
        const CProcessResult result = Qelhost(arguments);
        EXPECT_EQ(result.m_status, 0) << ::testing::PrintToString(c.m_arguments) << result.m_err;
        EXPECT_EQ(LineFrames(result.m_out), c.m_frames) << ::testing::PrintToString(c.m_arguments);
    }
}

// The first pass writes no line, record or frame and counts in no summary: --state gives what
// selecting its dialogues by Call-ID gives, to the byte, and one summary of one pass.
TEST_F(QelhostStateTest, AStateSelectsAsTheCallIdsOfItsDialoguesWould)
{
    struct CCase {
        std::vector<std::string> m_state;
        std::vector<std::string> m_calls;
    };
    const CCase cases[] = {
        {{"--state", "rejected"}, {"--call", "busy-2@10.200.0.15"}},
        {{"--state", "completed", "--with-tunnel"}, {"--call", "answered-1@10.64.1.1", "--with-tunnel"}},
    };
    for (const CCase& c : cases) {
        std::string written[2][4];
        for (int run = 0; run < 2; ++run) {
            // The same paths for both, as the summary names the capture.
            const std::string folder = "run";
            std::filesystem::create_directories(Path(folder));
            std::vector<std::string> arguments = kCallsOptions;
            arguments.insert(arguments.end(), {"-o", Path(folder + "/lines"), "-w", Path(folder + "/call.pcap"),
                                               "--report", Path(folder + "/report")});
            const std::vector<std::string>& selection = run == 0 ? c.m_state : c.m_calls;
            arguments.insert(arguments.end(), selection.begin(), selection.end());
            arguments.push_back(ExampleFile("calls.pcap"));
            const CProcessResult result = Qelhost(arguments);
            ASSERT_EQ(result.m_status, 0) << result.m_err;
            written[run][0] = ReadFile(Path(folder + "/lines"));
            written[run][1] = ReadFile(Path(folder + "/call.pcap"));
            written[run][2] = ReadFile(Path(folder + "/report/sip.jsonl"));
            written[run][3] = Untimed(result.m_err);
        }
        const std::string what = ::testing::PrintToString(c.m_state);
        EXPECT_FALSE(written[0][0].empty()) << what;
        for (int file = 0; file < 4; ++file)
            EXPECT_EQ(written[0][file], written[1][file]) << what << " file " << file;
        EXPECT_NE(written[0][3].find("qelhost: 32 messages, "), std::string::npos) << written[0][3];
        EXPECT_NE(written[0][3].find("qelhost: 32 frames, 32 decoded"), std::string::npos) << written[0][3];
    }
}

// Both passes read the same files in the same order, apart or as one analysis.
TEST_F(QelhostStateTest, SeveralInputsAndOneAnalysisOfThem)
{
    const std::vector<std::string> inputs = {ExampleFile("calls.pcap"), CapturesFile("tunnel/tunnel-answered.pcap")};
    const std::vector<std::string> calls = {"--call", "answered-1@10.64.1.1", "--call", "1-18295@10.200.0.15",
                                            "--call", "2-18295@10.200.0.15",  "--call", "3-18295@10.200.0.15"};
    for (const std::vector<std::string>& analysis : {std::vector<std::string>{}, {"--one-analysis"}}) {
        std::vector<std::string> base = kCallsOptions;
        base.push_back("-q");
        base.insert(base.end(), analysis.begin(), analysis.end());
        std::vector<std::string> byState = base;
        byState.insert(byState.end(), {"--state", "completed"});
        byState.insert(byState.end(), inputs.begin(), inputs.end());
        std::vector<std::string> byCall = base;
        byCall.insert(byCall.end(), calls.begin(), calls.end());
        byCall.insert(byCall.end(), inputs.begin(), inputs.end());
        const CProcessResult state = Qelhost(byState);
        const CProcessResult call = Qelhost(byCall);
        EXPECT_EQ(state.m_status, 0) << state.m_err;
        EXPECT_EQ(CountLines(state.m_out), 11u + 18u) << state.m_out;
        EXPECT_EQ(state.m_out, call.m_out) << ::testing::PrintToString(analysis);
    }
}

// The first pass meets a damaged input as the second does, and leaves saying so to it.
TEST_F(QelhostStateTest, AProblemOfTheInputIsSaidOnce)
{
    const std::string cut = m_folder.Write("cut.pcap", ReadFile(ExampleFile("calls.pcap")).substr(0, 3000));
    std::vector<std::string> arguments = kCallsOptions;
    arguments.insert(arguments.end(), {"-o", "/dev/null", "--state", "in-call", cut});
    const CProcessResult result = Qelhost(arguments);
    EXPECT_EQ(result.m_status, 1) << result.m_err;
    const std::string problem = "qelhost: " + cut + ": frame 11: truncated dump file";
    const std::size_t first = result.m_err.find(problem);
    ASSERT_NE(first, std::string::npos) << result.m_err;
    EXPECT_EQ(result.m_err.find(problem, first + 1), std::string::npos) << result.m_err;
    // Cut before its BYE, the answered call is still up in both passes: its messages so far are picked.
    EXPECT_NE(result.m_err.find("qelhost: 10 messages, "), std::string::npos) << result.m_err;
    EXPECT_NE(result.m_err.find("qelhost: 6 of 10 messages selected"), std::string::npos) << result.m_err;
}

TEST_F(QelhostStateTest, InputsThatCannotBeReadTwiceAndUnknownStatesAreUsageErrors)
{
    const std::string capture = ReadFile(ExampleFile("calls.pcap"));
    m_folder.Write("in.pcap", capture);
    ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
    const std::string twice = "reads the inputs twice (a first pass learns how each call ends)";
    struct CCase {
        std::vector<std::string> m_arguments;
        std::string m_input; // standard input
        std::string m_report;
    };
    const CCase cases[] = {
        {{"--state", "done", "in.pcap"},
         "",
         "qelhost: --state done: not a state of the session report; one of setup, in-call, completed, rejected, "
         "cancelled, unanswered, unknown-start\n"},
        {{"--state", "", "in.pcap"}, "", "qelhost: --state : not a state of the session report"},
        {{"--state", "completed", "-"}, capture, "qelhost: --state " + twice + ": standard input cannot be read"},
        // A gzip'd capture on standard input, with no FILE.
        {{"--with-tunnel", "--call", "x"},
         ReadFile(DataFile("times-usec.pcap.gz")),
         "qelhost: --with-tunnel " + twice + ": standard input cannot be read again"},
        {{"--state", "completed", "in.pcap", "fifo"}, "", "qelhost: fifo: --state " + twice + ", and this is not"},
        {{"-l", "--state", "completed", "in.pcap"}, "", "qelhost: --state " + twice + ", so it cannot give results"},
        {{"--with-tunnel", "in.pcap"}, "", "qelhost: --with-tunnel widens the calls a selection picks: give one"},
        {{"--state", "completed", "--show-input", "in.pcap"}, "", "qelhost: --session, --task, --state and"},
    };
    for (const CCase& c : cases) {
        std::vector<std::string> arguments = {"-w", "out.pcap"};
        arguments.insert(arguments.end(), c.m_arguments.begin(), c.m_arguments.end());
        const CProcessResult result = Qelhost(arguments, c.m_input);
        EXPECT_EQ(result.m_status, 2) << ::testing::PrintToString(c.m_arguments) << result.m_err;
        EXPECT_EQ(result.m_err.rfind(c.m_report, 0), 0u) << result.m_err;
        EXPECT_EQ(result.m_out, "");
        EXPECT_FALSE(std::filesystem::exists(Path("out.pcap")));
    }
}

} // namespace
