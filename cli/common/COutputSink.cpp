#include "common/COutputSink.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

COutputSink::COutputSink() : m_fd(STDOUT_FILENO), m_buffer(kFlushBytes * 2) {}

COutputSink::~COutputSink()
{
    Flush();
    if (m_bOwnsFd)
        ::close(m_fd);
}

bool COutputSink::Open(const std::string& path, std::string& error)
{
    if (path.empty() || path == "-")
        return true;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    m_fd = fd;
    m_bOwnsFd = true;
    return true;
}

bool COutputSink::Flush()
{
    const std::string_view pending = m_buffer.View();
    std::size_t written = 0;
    while (!Failed() && written < pending.size()) {
        const ssize_t done = ::write(m_fd, pending.data() + written, pending.size() - written);
        if (done >= 0)
            written += static_cast<std::size_t>(done);
        else if (errno != EINTR)
            m_strError = std::strerror(errno);
    }
    m_buffer.Clear();
    return !Failed();
}
