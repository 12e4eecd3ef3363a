// Opens files to be written afresh. An earlier run's file in the way is not truncated in
// place, which frees its blocks there and then (tens of milliseconds for a large report
// file), and on ext4 makes its close wait for the new content to reach the disk
// (auto_da_alloc, for a file truncated and rewritten): its name is unlinked while it is
// held open, the new file made in its place with its permissions, and the old one closed,
// its blocks freed, on a thread of its own while the run goes on. A symbolic link, a file
// of several names or anything but a regular file is opened and truncated as usual, and so
// is every file where an open file cannot be unlinked (Windows).
#pragma once

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

class CFreshFiles {
public:
    CFreshFiles() = default;
    // Waits for the old files to be closed.
    ~CFreshFiles();
    CFreshFiles(const CFreshFiles&) = delete;
    CFreshFiles& operator=(const CFreshFiles&) = delete;

    // `path` opened for writing, empty ("wb"); null with errno set when it cannot be.
    std::FILE* Open(const std::string& path);
    // Closes the old files set aside by Open, on a thread of its own (after those of an earlier call).
    void Release();

private:
    std::vector<int> m_vecOld; // the descriptors of unlinked old files, to be closed
    std::thread m_closer;
};
