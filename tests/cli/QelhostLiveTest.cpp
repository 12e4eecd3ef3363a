// Live use: qelhost -l on a pipe hands on each message's result before the next
// input arrives. The writer sends one message or frame, waits for its line, and
// only then sends the next; the wait's time limit only keeps a failing run from
// hanging, it measures nothing.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "DecodeTestSupport.h"
#include "QelhostFixture.h"

extern char** environ;

namespace {

constexpr int kGiveUpMilliseconds = 30000;
constexpr std::size_t kPcapHeaderBytes = 24;
constexpr std::size_t kRecordHeaderBytes = 16;

// qelhost with its standard input and output on pipes held by the test.
class CLiveQelhost {
public:
    explicit CLiveQelhost(const std::vector<std::string>& arguments)
    {
        // A qelhost that ended early fails the test by what it did not print, not by killing it.
        ::signal(SIGPIPE, SIG_IGN);
        int in[2];
        int out[2];
        if (pipe(in) != 0 || pipe(out) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        for (const int fd : {in[0], in[1], out[0], out[1]})
            posix_spawn_file_actions_addclose(&actions, fd);
        std::vector<std::string> words = {QELHOST_PATH};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        if (posix_spawn(&m_pid, QELHOST_PATH, &actions, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        m_in = in[1];
        m_out = out[0];
    }
    ~CLiveQelhost()
    {
        EndInput();
        if (m_out >= 0)
            ::close(m_out);
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            int status = 0;
            while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
            }
        }
    }
    CLiveQelhost(const CLiveQelhost&) = delete;
    CLiveQelhost& operator=(const CLiveQelhost&) = delete;

    bool Started() const { return m_pid > 0; }

    bool Send(const std::string& bytes)
    {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t done = ::write(m_in, bytes.data() + sent, bytes.size() - sent);
            if (done < 0 && errno != EINTR)
                return false;
            if (done > 0)
                sent += static_cast<std::size_t>(done);
        }
        return true;
    }
    void EndInput()
    {
        if (m_in >= 0)
            ::close(m_in);
        m_in = -1;
    }

    // The next output line, without its newline; empty when none comes (the process
    // ended, or gave nothing within the time limit, which fails the test).
    std::string NextLine()
    {
        for (;;) {
            const std::size_t newline = m_pending.find('\n');
            if (newline != std::string::npos) {
                std::string line = m_pending.substr(0, newline);
                m_pending.erase(0, newline + 1);
                return line;
            }
            pollfd ready = {m_out, POLLIN, 0};
            if (::poll(&ready, 1, kGiveUpMilliseconds) <= 0)
                return {};
            char buffer[4096];
            const ssize_t got = ::read(m_out, buffer, sizeof buffer);
            if (got <= 0)
                return {};
            m_pending.append(buffer, static_cast<std::size_t>(got));
        }
    }

private:
    pid_t m_pid = -1;
    int m_in = -1;
    int m_out = -1;
    std::string m_pending;
};

std::uint32_t LittleEndian32(const std::string& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

// With threads, a block of lines ends where the pipe has no more, so lines are not held back; nor
// are they by the session report on its own thread. Each case: --threads N, with --report or without.
class QelhostLiveRecording : public testing::TestWithParam<std::pair<const char*, bool>> {};

TEST_P(QelhostLiveRecording, EachLineOfAPipedRecordingIsAnsweredBeforeTheNext)
{
    const CScratchFolder scratch;
    std::vector<std::string> arguments = {"--module", TEST_MODULE_PATH, "-q", "-l", "--threads", GetParam().first};
    if (GetParam().second)
        arguments.insert(arguments.end(), {"--report", (scratch.Path() / "report").string()});
    CLiveQelhost qelhost(arguments);
    ASSERT_TRUE(qelhost.Started());
    for (int message = 1; message <= 3; ++message) {
        ASSERT_TRUE(qelhost.Send("{\"TEST_IN\": " + std::to_string(message) + "}\n"));
        EXPECT_EQ(qelhost.NextLine().rfind(
                      "{\"n\": " + std::to_string(message) + ", \"TEST_OUT\": " + std::to_string(message) + ", ", 0),
                  0u)
            << "message " << message;
    }
    // The last line needs no newline: the end of input ends it.
    ASSERT_TRUE(qelhost.Send("{\"TEST_IN\": 4}"));
    qelhost.EndInput();
    EXPECT_EQ(qelhost.NextLine().rfind("{\"n\": 4, ", 0), 0u);
}

INSTANTIATE_TEST_SUITE_P(Threads, QelhostLiveRecording,
                         testing::Values(std::pair("1", false), std::pair("4", false), std::pair("4", true)),
                         [](const auto& info) {
                             return std::string(info.param.first) + (info.param.second ? "Report" : "");
                         });

// The same with the session report on its own thread, fed each frame's messages at once.
TEST(QelhostLive, EachFrameOfAPipedCaptureIsAnsweredBeforeTheNext)
{
    const std::string capture = ReadFile(ExampleFile("ptt-call.pcap"));
    const CScratchFolder scratch;
    for (const bool report : {false, true}) {
        std::vector<std::string> arguments = {"--module", TEST_MODULE_PATH, "-q", "-l"};
        if (report)
            arguments.insert(arguments.end(), {"--threads", "4", "--report", (scratch.Path() / "report").string()});
        arguments.emplace_back("-");
        CLiveQelhost qelhost(arguments);
        ASSERT_TRUE(qelhost.Started());
        ASSERT_TRUE(qelhost.Send(capture.substr(0, kPcapHeaderBytes)));
        std::size_t at = kPcapHeaderBytes;
        // The first frames each give one message (the example's first two are A11 registrations).
        for (int frame = 1; frame <= 2; ++frame) {
            const std::size_t length = kRecordHeaderBytes + LittleEndian32(capture, at + 8);
            ASSERT_TRUE(qelhost.Send(capture.substr(at, length)));
            at += length;
            EXPECT_EQ(qelhost.NextLine().rfind("{\"n\": " + std::to_string(frame) +
                                                   ", \"frame\": " + std::to_string(frame) + ", \"ts\": ",
                                               0),
                      0u)
                << "frame " << frame << (report ? " with the report" : "");
        }
    }
}

} // namespace
