// A regular file mapped read-only into memory whole, so that a reader takes its
// bytes where they lie instead of copying them out of the kernel first.
#pragma once

#include <cstddef>
#include <cstdint>

class CMappedFile {
public:
    CMappedFile() = default;
    ~CMappedFile() { Unmap(); }
    CMappedFile(const CMappedFile&) = delete;
    CMappedFile& operator=(const CMappedFile&) = delete;

    // Maps the first `size` bytes of `fd`, read in order once; false (and nothing
    // mapped) when it cannot be, as for an empty file or one too large for the
    // address space.
    bool Map(int fd, std::uint64_t size);
    void Unmap();
    // Gives back the pages wholly before `offset`, once they add up to kReleaseBytes:
    // read once, they need not stay resident, so that memory stays bounded however
    // long the file.
    void ReleaseBefore(std::size_t offset)
    {
        if (offset - m_released >= kReleaseBytes)
            Release(offset);
    }

    const std::uint8_t* Data() const { return m_pBytes; }
    std::size_t Size() const { return m_size; }

private:
    static constexpr std::size_t kReleaseBytes = std::size_t{4} << 20;

    void Release(std::size_t offset);

    const std::uint8_t* m_pBytes = nullptr;
    std::size_t m_size = 0;
    std::size_t m_released = 0; // the bytes before it are given back
};
