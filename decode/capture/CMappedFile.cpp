#include "capture/CMappedFile.h"

#include <sys/mman.h>
#include <unistd.h>

#include <limits>

bool CMappedFile::Map(int fd, std::uint64_t size)
{
    Unmap();
    // A 32-bit process maps no more than half its address space in one piece.
    if (size == 0 || size > std::numeric_limits<std::size_t>::max() / 2)
        return false;
    const auto length = static_cast<std::size_t>(size);
    void* const bytes = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE, fd, 0);
    if (bytes == MAP_FAILED)
        return false;
    ::madvise(bytes, length, MADV_SEQUENTIAL);
    m_pBytes = static_cast<const std::uint8_t*>(bytes);
    m_size = length;
    m_released = 0;
    return true;
}

void CMappedFile::Release(std::size_t offset)
{
    static const auto kPageBytes = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::size_t end = offset / kPageBytes * kPageBytes;
    if (end <= m_released)
        return;
    // The mapping is private and never written: its pages come back from the file if read again.
    ::madvise(const_cast<std::uint8_t*>(m_pBytes) + m_released, end - m_released, MADV_DONTNEED);
    m_released = end;
}

void CMappedFile::Unmap()
{
    if (m_pBytes != nullptr)
        ::munmap(const_cast<std::uint8_t*>(m_pBytes), m_size);
    m_pBytes = nullptr;
    m_size = 0;
}
