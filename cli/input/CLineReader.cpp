/*
 * Cuts a descriptor's bytes into lines inside one buffer. Next looks for a newline among the
 * pending bytes and calls Fill for more when there is none; TakeLine trims the line and moves past
 * it. The indices keep the order m_begin <= m_scanned <= m_end <= m_capacity. A line handed out
 * points into the buffer, so it must be used before the next call to Next, Open or Close.
 */
#include "input/CLineReader.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/StopSignals.h"

namespace {

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
constexpr std::size_t kByteOrderMarkSize = sizeof kByteOrderMark - 1;

} // namespace

// At least one byte, since Fill grows by doubling and 0 would stay 0.
CLineReader::CLineReader(std::size_t capacity)
    : m_buffer(new char[std::max<std::size_t>(capacity, 1) + kLinePadding]()),
      m_capacity(std::max<std::size_t>(capacity, 1))
{
}

CLineReader::~CLineReader() { Close(); }

bool CLineReader::Open(const std::string& path, std::string& error)
{
    Close();
    if (path == "-") {
        m_fd = STDIN_FILENO;
    } else {
        m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (m_fd < 0) {
            error = std::strerror(errno);
            return false;
        }
        m_bOwnsFd = true;
    }
    return true;
}

void CLineReader::Open(int fd, bool owned, std::string_view start)
{
    Close();
    m_fd = fd;
    m_bOwnsFd = owned;
    m_end = std::min(start.size(), m_capacity);
    // These become the first pending bytes, so Next searches them before it reads.
    std::memcpy(m_buffer.get(), start.data(), m_end);
}

void CLineReader::Close()
{
    if (m_bOwnsFd)
        ::close(m_fd);
    m_fd = -1;
    m_bOwnsFd = false;
    m_bEnd = m_bReadFailed = m_bSkipping = false;
    m_begin = m_scanned = m_end = 0;
    m_lineNumber = 0;
}

bool CLineReader::Fill(std::string& error)
{
    if (m_bEnd)
        return false;
    if (m_begin > 0) {
        std::memmove(m_buffer.get(), m_buffer.get() + m_begin, m_end - m_begin);
        m_end -= m_begin;
        m_scanned -= m_begin;
        m_begin = 0;
    }
    // The pending bytes fill the whole buffer. Next starts skipping at kMaxLineBytes, so the
    // default 1 MiB doubles to 16 MiB at most.
    if (m_end == m_capacity) {
        const std::size_t capacity = m_capacity * 2;
        std::unique_ptr<char[]> grown(new char[capacity + kLinePadding]());
        std::memcpy(grown.get(), m_buffer.get(), m_end);
        m_buffer = std::move(grown);
        m_capacity = capacity;
    }
    for (;;) {
        // A stop signal ends the input where it stands; an unfinished line is not taken.
        if (StopRequested()) {
            m_bEnd = true;
            // With nothing pending, Next returns kEnd instead of the cut-off line.
            m_begin = m_scanned = m_end;
            return false;
        }
        // There is room for at least one byte here; a read of size 0 would return 0 and pass for
        // the end of input.
        const ssize_t got = ::read(m_fd, m_buffer.get() + m_end, m_capacity - m_end);
        if (got > 0) {
            m_end += static_cast<std::size_t>(got);
            return true;
        }
        // Back to the stop check, as the signal may have been a stop signal.
        if (got < 0 && errno == EINTR)
            continue;
        m_bEnd = true;
        if (got < 0) {
            m_bReadFailed = true;
            error = std::strerror(errno);
        }
        return false;
    }
}

std::string_view CLineReader::TakeLine(std::size_t end, std::size_t next)
{
    const char* start = m_buffer.get() + m_begin;
    std::size_t length = end - m_begin;
    m_begin = m_scanned = next;
    ++m_lineNumber;
    if (length > 0 && start[length - 1] == '\r')
        --length;
    if (m_lineNumber == 1 && length >= kByteOrderMarkSize &&
        std::memcmp(start, kByteOrderMark, kByteOrderMarkSize) == 0) {
        start += kByteOrderMarkSize;
        length -= kByteOrderMarkSize;
    }
    return {start, length};
}

bool CLineReader::HasLineAhead() const
{
    // While skipping, the next newline only ends the long line and completes none to hand out.
    return !m_bSkipping && std::memchr(m_buffer.get() + m_scanned, '\n', m_end - m_scanned) != nullptr;
}

bool CLineReader::WouldWait() const
{
    if (m_bEnd || m_fd < 0)
        return false;
    pollfd ready = {m_fd, POLLIN, 0};
    // A timeout of 0 only asks. A closed pipe or an error counts as ready, since read then returns
    // at once.
    return ::poll(&ready, 1, 0) == 0;
}

CLineReader::EResult CLineReader::Next(std::string_view& line, std::string& error)
{
    for (;;) {
        const char* scan = m_buffer.get() + m_scanned;
        const auto* newline = static_cast<const char*>(std::memchr(scan, '\n', m_end - m_scanned));
        if (newline != nullptr) {
            const auto end = static_cast<std::size_t>(newline - m_buffer.get());
            if (m_bSkipping) {
                m_bSkipping = false;
                // The long line was already counted when it was reported.
                m_begin = m_scanned = end + 1;
                continue;
            }
            line = TakeLine(end, end + 1);
            return EResult::kLine;
        }
        // The next search starts at the new bytes, so a long line is not searched again from its
        // start.
        m_scanned = m_end;
        if (m_bSkipping) {
            m_begin = m_scanned = m_end; // drop the skipped bytes as they come
        } else if (m_end - m_begin >= kMaxLineBytes) {
            m_bSkipping = true;
            m_begin = m_scanned = m_end;
            ++m_lineNumber;
            return EResult::kTooLong;
        }
        if (!Fill(error)) {
            if (m_bReadFailed) {
                // The error is reported once; later calls hand out any unfinished line still
                // pending, then kEnd.
                m_bReadFailed = false;
                return EResult::kReadError;
            }
            if (m_bSkipping || m_begin == m_end)
                return EResult::kEnd;
            // A last line without a newline still counts as a line.
            line = TakeLine(m_end, m_end);
            return EResult::kLine;
        }
    }
}
