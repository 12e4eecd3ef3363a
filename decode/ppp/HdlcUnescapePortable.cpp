// Un-escaping a word at a time, for every processor.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "ppp/PppImplementations.h"

namespace {

constexpr std::size_t kWordBytes = sizeof(std::uint64_t);

// Whether any byte of `word` is `byte`. Those bytes are zero after the XOR, and for any x,
// (x - 0x01..01) & ~x & 0x80..80 is non-zero exactly when some byte of x is zero.
constexpr bool HasByte(std::uint64_t word, std::uint8_t byte)
{
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
    const std::uint64_t zeroWhereEqual = word ^ (kOnes * byte);
    return ((zeroWhereEqual - kOnes) & ~zeroWhereEqual & kHighBits) != 0;
}

} // namespace

std::uint8_t* UnescapeHdlcPortable(const std::uint8_t* in, const std::uint8_t* const end, std::uint8_t* out)
{
    // Eight bytes free of escapes (most of a frame's payload) are copied as one word.
    while (in != end) {
        const std::size_t left = static_cast<std::size_t>(end - in);
        if (left >= kWordBytes) {
            std::uint64_t word = 0;
            std::memcpy(&word, in, kWordBytes);
            if (!HasByte(word, kHdlcEscape)) {
                std::memcpy(out, &word, kWordBytes);
                in += kWordBytes;
                out += kWordBytes;
                continue;
            }
        }
        // An escape is near: the next word's worth goes byte by byte.
        const std::uint8_t* const stop = in + std::min(left, kWordBytes);
        while (in < stop)
            if (!TakeHdlcByte(in, end, out))
                return nullptr;
    }
    return out;
}
