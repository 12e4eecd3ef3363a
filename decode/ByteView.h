// A borrowed, bounded view of bytes with big-endian reads: every layer decoder
// reads its input through it, so no read can leave the bytes it was given.
#pragma once

#include <cstddef>
#include <cstdint>

struct CByteView {
    const std::uint8_t* m_data = nullptr;
    std::size_t m_size = 0;

    constexpr CByteView() = default;
    constexpr CByteView(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    constexpr std::size_t Size() const { return m_size; }
    constexpr bool Empty() const { return m_size == 0; }
    constexpr bool Has(std::size_t offset, std::size_t count) const
    {
        return offset <= m_size && count <= m_size - offset;
    }
    // The bytes from `offset` on (empty past the end).
    constexpr CByteView From(std::size_t offset) const
    {
        return offset < m_size ? CByteView(m_data + offset, m_size - offset) : CByteView();
    }
    // At most `count` bytes from `offset` on.
    constexpr CByteView Sub(std::size_t offset, std::size_t count) const
    {
        const CByteView rest = From(offset);
        return CByteView(rest.m_data, count < rest.m_size ? count : rest.m_size);
    }

    // Reads at an offset the caller has checked with Has().
    constexpr std::uint8_t U8(std::size_t offset) const { return m_data[offset]; }
    constexpr std::uint16_t U16(std::size_t offset) const
    {
        return static_cast<std::uint16_t>(m_data[offset] << 8 | m_data[offset + 1]);
    }
    constexpr std::uint32_t U32(std::size_t offset) const
    {
        return static_cast<std::uint32_t>(U16(offset)) << 16 | U16(offset + 2);
    }
};
