/*
 * Serves bytes in order through a small peek buffer in the base class. Read and ReadAvailable
 * empty that buffer first and then call the subclass's ReadSome, which draws on a descriptor, a
 * stdio stream, or bytes taken earlier followed by the rest of another input. A ReadSome that
 * gives 0 means the end or a failure; the error text tells the two apart and, once set, keeps the
 * base class from calling ReadSome again.
 */
#include "capture/CByteInput.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace {

// Up to `size` of the `total` bytes at `bytes` not yet taken (from `taken` on).
std::size_t TakeStart(const void* bytes, std::size_t total, std::size_t& taken, std::uint8_t* buffer, std::size_t size)
{
    const std::size_t count = std::min(size, total - taken);
    std::memcpy(buffer, static_cast<const std::uint8_t*>(bytes) + taken, count);
    taken += count;
    return count;
}

} // namespace

std::size_t CByteInput::Read(void* buffer, std::size_t size)
{
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::size_t done = std::min(size, m_peekedSize - m_peekedTaken);
    if (done > 0)
        std::memcpy(out, m_peeked + m_peekedTaken, done);
    m_peekedTaken += done;
    // ReadSome may give less than asked, as a pipe does, so only 0 or an error ends the loop
    // early.
    while (done < size && !Failed()) {
        const std::size_t got = ReadSome(out + done, size - done);
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

std::size_t CByteInput::ReadAvailable(void* buffer, std::size_t size)
{
    // Peeked bytes are handed out alone: with 4 left and 10 asked for, Read gets a size of 4 and
    // does not reach ReadSome, which could block on a pipe.
    if (m_peekedTaken < m_peekedSize || size == 0)
        return Read(buffer, std::min(size, m_peekedSize - m_peekedTaken));
    return Failed() ? 0 : ReadSome(static_cast<std::uint8_t*>(buffer), size);
}

std::string_view CByteInput::Peek(std::size_t size)
{
    size = std::min(size, kMaxPeekBytes);
    while (m_peekedSize < size && !Failed()) {
        const std::size_t got = ReadSome(m_peeked + m_peekedSize, size - m_peekedSize);
        if (got == 0)
            break;
        m_peekedSize += got;
    }
    // The view points into m_peeked and begins at the input's first byte, so a longer Peek later
    // extends the same bytes in place.
    return std::string_view(reinterpret_cast<const char*>(m_peeked), std::min(size, m_peekedSize));
}

CDescriptorInput::CDescriptorInput(int fd, bool ownsFd, std::string start, StopCheck stopped)
    : m_fd(fd), m_bOwnsFd(ownsFd), m_strStart(std::move(start)), m_pStopped(stopped),
      m_pBuffer(new std::uint8_t[kBufferBytes])
{
}

CDescriptorInput::~CDescriptorInput()
{
    if (m_bOwnsFd)
        ::close(m_fd);
}

std::size_t CDescriptorInput::ReadSome(std::uint8_t* buffer, std::size_t size)
{
    if (m_startTaken < m_strStart.size())
        return TakeStart(m_strStart.data(), m_strStart.size(), m_startTaken, buffer, size);
    // Only an empty buffer is refilled or bypassed; a direct read while bytes were left in it
    // would put later bytes before earlier ones.
    if (m_bufferedFrom == m_bufferedTo) {
        // A read as large as the buffer goes straight to the caller.
        if (size >= kBufferBytes)
            return ReadCall(buffer, size);
        m_bufferedFrom = 0;
        m_bufferedTo = ReadCall(m_pBuffer.get(), kBufferBytes);
    }
    const std::size_t count = std::min(size, m_bufferedTo - m_bufferedFrom);
    if (count > 0)
        std::memcpy(buffer, m_pBuffer.get() + m_bufferedFrom, count);
    m_bufferedFrom += count;
    return count;
}

std::size_t CDescriptorInput::ReadCall(std::uint8_t* buffer, std::size_t size)
{
    for (;;) {
        const ssize_t got = ::read(m_fd, buffer, size);
        if (got >= 0)
            return static_cast<std::size_t>(got);
        if (errno != EINTR || (m_pStopped != nullptr && m_pStopped())) {
            SetError(std::string("cannot read: ") + std::strerror(errno));
            return 0;
        }
    }
}

std::size_t CPrefixedInput::ReadSome(std::uint8_t* buffer, std::size_t size)
{
    if (m_startTaken < m_strStart.size())
        return TakeStart(m_strStart.data(), m_strStart.size(), m_startTaken, buffer, size);
    if (m_borrowedTaken < m_borrowed.m_size)
        return TakeStart(m_borrowed.m_data, m_borrowed.m_size, m_borrowedTaken, buffer, size);
    // ReadAvailable, not Read, so that this gives what is there without waiting for `size` bytes.
    // The error is copied because Failed() looks only at this object's own text.
    const std::size_t got = m_rest.ReadAvailable(buffer, size);
    if (got == 0 && m_rest.Failed())
        SetError(m_rest.Error());
    return got;
}

CStreamInput::~CStreamInput() { std::fclose(m_pStream); }

std::size_t CStreamInput::ReadSome(std::uint8_t* buffer, std::size_t size)
{
    const std::size_t got = std::fread(buffer, 1, size, m_pStream);
    // Bytes read before an error are still handed on; the error is set by the call that gets none.
    if (got == 0 && std::ferror(m_pStream) != 0)
        SetError(std::string("cannot read: ") + std::strerror(errno));
    return got;
}
