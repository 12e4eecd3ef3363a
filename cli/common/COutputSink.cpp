/*
 * Gathers short pieces in a buffer and writes long ones straight to a file descriptor, which is
 * standard output unless Open replaces it. Flush and long writes both go through WriteOut, which
 * keeps the errno text of a failure in m_strError.
 */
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
    WriteOut(m_buffer.View());
    m_buffer.Clear();
    return !Failed();
}

void COutputSink::Write(std::string_view lines)
{
    // A short piece is cheaper to buffer than to write on its own.
    if (lines.size() < kWrittenAloneBytes) {
        m_buffer.Append(lines);
        LineDone();
        return;
    }
    // Buffered text must go out first, or this piece would overtake earlier lines.
    Flush();
    WriteOut(lines);
}

void COutputSink::WriteOut(std::string_view text)
{
    // One write call may take only part of the text, so the loop resumes after the bytes taken; an
    // interrupted call is retried.
    std::size_t written = 0;
    while (!Failed() && written < text.size()) {
        const ssize_t done = ::write(m_fd, text.data() + written, text.size() - written);
        if (done >= 0)
            written += static_cast<std::size_t>(done);
        else if (errno != EINTR)
            m_strError = std::strerror(errno);
    }
}
