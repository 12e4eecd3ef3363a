/*
 * Replaces old files by unlinking them and puts off their closing. Open collects the descriptors
 * in m_vecOld, and Release moves them to the closing thread. The destructor releases what is left,
 * then waits.
 */
#include "CFreshFiles.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

CFreshFiles::~CFreshFiles()
{
    Release();
    // Destroying a std::thread that is still joinable would end the program.
    if (m_closer.joinable())
        m_closer.join();
}

std::FILE* CFreshFiles::Open(const std::string& path)
{
#ifndef _WIN32
    struct stat old {};
    if (::lstat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode) && old.st_nlink == 1 && old.st_size > 0) {
        const int held = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        // Opened before it is unlinked, since the descriptor is what keeps the blocks from being
        // freed here. If either step fails, the file is truncated below.
        if (held >= 0 && ::unlink(path.c_str()) == 0) {
            m_vecOld.push_back(held);
            std::FILE* const file = std::fopen(path.c_str(), "wb");
            // As truncating would have kept them.
            if (file != nullptr)
                static_cast<void>(::fchmod(::fileno(file), old.st_mode & 07777));
            return file;
        }
        if (held >= 0)
            ::close(held);
    }
#endif
    return std::fopen(path.c_str(), "wb");
}

void CFreshFiles::Release()
{
    if (m_vecOld.empty())
        return;
#ifndef _WIN32
    // Files set aside by an earlier Open are closed first: none is left open.
    if (m_closer.joinable())
        m_closer.join();
    m_closer = std::thread([old = std::move(m_vecOld)] {
        for (const int held : old)
            ::close(held);
    });
#endif
    m_vecOld.clear();
}
