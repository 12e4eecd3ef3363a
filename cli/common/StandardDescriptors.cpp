/*
 * Guards the standard descriptors at both ends of a run: one function fills closed numbers before
 * other files are opened, the other flushes the streams and looks for failed writes.
 */
#include "common/StandardDescriptors.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

void OpenClosedStandardDescriptors()
{
    // In order, so that each open takes the lowest free number: the one found closed.
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF)
            continue;
        const int null = ::open("/dev/null", O_RDWR);
        // When the open took another number, it is moved onto fd and the spare closed.
        if (null >= 0 && null != fd) {
            ::dup2(null, fd);
            ::close(null);
        }
    }
}

bool StandardStreamsWritten(std::string& error)
{
    // Cleared so that a stream that failed earlier is not given the reason of some unrelated call.
    errno = 0;
    std::cout.flush();
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0 || std::cout.fail()) {
        error = std::string("standard output: ") + (errno != 0 ? std::strerror(errno) : "write failed");
        return false;
    }
    if (std::fflush(stderr) != 0 || std::ferror(stderr) != 0) {
        error = "standard error: write failed";
        return false;
    }
    return true;
}
