/*
 * Starts a program through a small /bin/sh wrapper with its standard streams redirected, waits for
 * it, and returns its exit status and output. Input comes from a scratch file or, when the child
 * must be signalled while it waits for more, through a pipe that is held open. Each run builds
 * file actions and hands them to Spawn, which also destroys them; the output files are read back
 * before the scratch folder holding them goes. A child that could not be started leaves the result
 * at its default status, -1.
 */
#include "QelhostProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

extern char** environ;

CScratchFolder::CScratchFolder()
{
    // mkdtemp replaces the six X's in place, so it needs a writable string, which afterwards holds
    // the real folder name.
    std::string pattern = (std::filesystem::temp_directory_path() / "qelhost-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

CScratchFolder::~CScratchFolder()
{
    // With an error_code a failed removal is dropped; an exception leaving the destructor would
    // end the whole test program.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::string CScratchFolder::Write(const std::string& name, const std::string& content) const
{
    const std::filesystem::path path = m_path / name;
    // The temporary stream is closed at the end of this statement, so the content is in the file
    // before a child is given the path.
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
}

std::string ReadFile(const std::filesystem::path& path)
{
    // A file that cannot be opened gives an empty string. Sleeping relies on this for a process
    // whose /proc entry has gone.
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

namespace {

// The words of a shell that changes to `folder`, then runs the executable with the arguments.
std::vector<std::string> ShellWords(const std::string& executable, const std::vector<std::string>& arguments,
                                    const std::filesystem::path& folder)
{
    // sh takes the word after the script as $0 and the rest as "$@", so folder, executable and
    // arguments need no quoting. exec keeps the process ID, so a signal or a wait reaches the
    // program and not a shell around it.
    std::vector<std::string> words = {"/bin/sh", "-c", "cd \"$0\" && exec \"$@\"", folder.string(), executable};
    words.insert(words.end(), arguments.begin(), arguments.end());
    return words;
}

// Spawns the words with the file actions, the stop signals at their default (a shell may
// have started the tests with SIGINT ignored); 0 when it failed.
pid_t Spawn(std::vector<std::string> words, posix_spawn_file_actions_t& actions)
{
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&defaults, signal);
    // A child inherits the blocked signals of its parent; the empty mask lets the signals through
    // whatever the test process blocks.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    // Without these flags posix_spawn ignores the two sets given above.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    // The pointers lead into `words`, a copy owned by this function, so they stay valid until
    // posix_spawn returns.
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, "/bin/sh", &actions, &attributes, argv.data(), environ);
    // Destroyed whether or not the spawn worked, so a caller must not use its actions again.
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return spawned == 0 ? pid : 0;
}

// The exit status, or 128 + the signal that ended the process.
int ExitStatus(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

int Wait(pid_t pid)
{
    int status = 0;
    // A signal that arrives in the test process can interrupt the wait; only then is it repeated.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return ExitStatus(status);
}

// Whether the process sleeps (in a read, once its input is used up), from /proc/PID/stat.
bool Sleeping(pid_t pid)
{
    const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    // The command name stands in parentheses and may hold a ')' itself, so the last one is taken.
    // The state letter follows it: "12 (sh) S 1" counts as asleep, "12 (sh) R 1" does not.
    const std::size_t name_end = stat.rfind(')');
    return name_end != std::string::npos && stat.compare(name_end, 3, ") S") == 0;
}

} // namespace

CProcessResult RunProcess(const std::string& executable, const std::vector<std::string>& arguments,
                          const std::string& input, const std::filesystem::path& folder)
{
    CScratchFolder streams;
    return RunProcessWith(executable, arguments, input, folder,
                          {(streams.Path() / "stdout").string(), (streams.Path() / "stderr").string()});
}

CProcessResult RunProcessWith(const std::string& executable, const std::vector<std::string>& arguments,
                              const std::string& input, const std::filesystem::path& folder,
                              const CStandardStreams& streams)
{
    CScratchFolder scratch;
    const std::string in = scratch.Write("stdin", input);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, in.c_str(), O_RDONLY, 0);
    // These files are opened before the shell changes folder, so a relative path is taken from the
    // test process's working directory, not from `folder`.
    const std::pair<int, const std::string*> outputs[] = {{STDOUT_FILENO, &streams.m_out},
                                                          {STDERR_FILENO, &streams.m_err}};
    for (const auto& output : outputs) {
        if (output.second->empty())
            posix_spawn_file_actions_addclose(&actions, output.first);
        else
            posix_spawn_file_actions_addopen(&actions, output.first, output.second->c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    CProcessResult result;
    const pid_t pid = Spawn(ShellWords(executable, arguments, folder), actions);
    if (pid == 0)
        return result;
    result.m_status = Wait(pid);
    // Devices are not read back: /dev/full would give zeros without end.
    const auto readBack = [](const std::string& path) {
        std::error_code ignored;
        return std::filesystem::is_regular_file(path, ignored) ? ReadFile(path) : std::string();
    };
    result.m_out = readBack(streams.m_out);
    result.m_err = readBack(streams.m_err);
    return result;
}

CProcessResult RunSignalled(const std::string& executable, const std::vector<std::string>& arguments,
                            const std::string& input, const std::filesystem::path& folder, int signal)
{
    CScratchFolder streams;
    const std::string out = (streams.Path() / "stdout").string();
    const std::string err = (streams.Path() / "stderr").string();
    int pipeEnds[2];
    // O_CLOEXEC keeps both pipe ends from staying open in the child. The copy made by dup2 on
    // standard input does not have the flag and survives the exec.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe2 failed");

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    CProcessResult result;
    const pid_t pid = Spawn(ShellWords(executable, arguments, folder), actions);
    ::close(pipeEnds[0]);
    if (pid == 0) {
        ::close(pipeEnds[1]);
        return result;
    }
    // A write may take only part of the input, so the next starts after the bytes already taken.
    // An interrupted one adds 0 and is tried again; another error ends the loop.
    for (std::size_t written = 0; written < input.size();) {
        const ssize_t done = ::write(pipeEnds[1], input.data() + written, input.size() - written);
        if (done < 0 && errno != EINTR)
            break;
        written += done > 0 ? static_cast<std::size_t>(done) : 0;
    }
    // Every byte read from the pipe, and the process asleep again in its next read.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int unread = 1;
    int sleepingTimes = 0;
    // A process may also sleep briefly in the middle of its work, so five checks in a row, 20 ms
    // apart, must find it idle; one busy check sets the count back to 0. After 20 seconds the
    // signal is sent anyway.
    while (std::chrono::steady_clock::now() < deadline && sleepingTimes < 5) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // The write end can be asked too: FIONREAD gives the bytes still in the pipe, and 0 means
        // the child has taken them all.
        if (ioctl(pipeEnds[1], FIONREAD, &unread) != 0)
            break;
        sleepingTimes = unread == 0 && Sleeping(pid) ? sleepingTimes + 1 : 0;
    }
    ::kill(pid, signal);
    // A process the signal does not end soon is killed (status 128 + 9), so the test cannot hang.
    int status = 0;
    pid_t ended = 0;
    const auto patience = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // With WNOHANG, 0 means the child still runs, and its ID means it has ended and `status` is
    // filled in.
    while ((ended = waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < patience)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The pipe is closed only after this, so the child cannot have ended because its input did.
    if (ended != pid)
        ::kill(pid, SIGKILL);
    ::close(pipeEnds[1]);
    // A child can be waited for only once: if the loop above already did so, its status is used,
    // and Wait is left for the killed one.
    result.m_status = ended == pid ? ExitStatus(status) : Wait(pid);
    result.m_out = ReadFile(out);
    result.m_err = ReadFile(err);
    return result;
}
