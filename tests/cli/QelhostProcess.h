// Runs qelhost as a child process on a given standard input.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct CProcessResult {
    std::string m_out;
    std::string m_err;
    int m_status = -1; // the exit status; 128 + signal number when a signal ended the process
};

// A temporary folder, removed with everything in it when the object goes.
class CScratchFolder {
public:
    CScratchFolder();
    ~CScratchFolder();
    CScratchFolder(const CScratchFolder&) = delete;
    CScratchFolder& operator=(const CScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    // Writes `content` to a file of the folder and returns its path.
    std::string Write(const std::string& name, const std::string& content) const;

private:
    std::filesystem::path m_path;
};

// Runs `executable` with `arguments` in `folder`, feeding `input` on standard input.
CProcessResult RunProcess(const std::string& executable, const std::vector<std::string>& arguments,
                          const std::string& input, const std::filesystem::path& folder);

// Where a child's standard output and error go: a path to write to, or empty for a closed descriptor.
struct CStandardStreams {
    std::string m_out;
    std::string m_err;
};

// RunProcess with standard output and error as given; the result's texts are what those paths hold
// afterwards (empty for a closed one or a device that keeps nothing).
CProcessResult RunProcessWith(const std::string& executable, const std::vector<std::string>& arguments,
                              const std::string& input, const std::filesystem::path& folder,
                              const CStandardStreams& streams);

// Runs `executable` with `arguments` in `folder`, writing `input` into a pipe on its standard input
// that stays open; once the process has read all of it and waits for more, sends it `signal`.
CProcessResult RunSignalled(const std::string& executable, const std::vector<std::string>& arguments,
                            const std::string& input, const std::filesystem::path& folder, int signal);

std::string ReadFile(const std::filesystem::path& path);
