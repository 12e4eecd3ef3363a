// Copying a short run of bytes (a field's name, a word, a frame's last bytes) without a library
// call: two moves of a fixed size that overlap in the middle; longer runs are left to memcpy.
#pragma once

#include <cstddef>
#include <cstring>

inline void CopyShort(void* toBytes, const void* fromBytes, std::size_t size)
{
    auto* const to = static_cast<unsigned char*>(toBytes);
    const auto* const from = static_cast<const unsigned char*>(fromBytes);
    constexpr std::size_t kWidest = 32, kWide = 16, kWord = 8, kHalf = 4;
    if (size > 2 * kWidest) {
        std::memcpy(to, from, size);
    } else if (size > 2 * kWide) {
        std::memcpy(to, from, kWidest);
        std::memcpy(to + size - kWidest, from + size - kWidest, kWidest);
    } else if (size >= kWide) {
        std::memcpy(to, from, kWide);
        std::memcpy(to + size - kWide, from + size - kWide, kWide);
    } else if (size >= kWord) {
        std::memcpy(to, from, kWord);
        std::memcpy(to + size - kWord, from + size - kWord, kWord);
    } else if (size >= kHalf) {
        std::memcpy(to, from, kHalf);
        std::memcpy(to + size - kHalf, from + size - kHalf, kHalf);
    } else {
        for (std::size_t i = 0; i < size; ++i)
            to[i] = from[i];
    }
}
