#include "capture/CByteInput.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

std::size_t CByteInput::Read(void* buffer, std::size_t size)
{
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::size_t done = std::min(size, m_peekedSize - m_peekedTaken);
    if (done > 0)
        std::memcpy(out, m_peeked + m_peekedTaken, done);
    m_peekedTaken += done;
    while (done < size && !Failed()) {
        const std::size_t got = ReadSome(out + done, size - done);
        if (got == 0)
            break;
        done += got;
    }
    return done;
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
    return std::string_view(reinterpret_cast<const char*>(m_peeked), std::min(size, m_peekedSize));
}

CStreamInput::~CStreamInput() { std::fclose(m_pStream); }

std::size_t CStreamInput::ReadSome(std::uint8_t* buffer, std::size_t size)
{
    const std::size_t got = std::fread(buffer, 1, size, m_pStream);
    if (got == 0 && std::ferror(m_pStream) != 0)
        SetError(std::string("cannot read: ") + std::strerror(errno));
    return got;
}
