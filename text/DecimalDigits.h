// Decimal numbers written in place, two digits a step, for writers that reserve room
// for several pieces at once (CTextBuffer::AppendWritten): each returns where it stopped.
// Inline, as every output line and report record prints several.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "DigitPairs.h"

constexpr std::size_t kJsonIntegerBytes = 24; // "-9223372036854775808" and then some

// The last `count` decimal digits of `value`, zeros before them where it has fewer: a fraction's digits.
inline char* WriteFixedDigits(char* to, std::uint32_t value, int count)
{
    char* const end = to + count;
    char* at = end;
    while (at - to >= 2) {
        at -= 2;
        std::memcpy(at, &kDigitPairs[2 * (value % 100)], 2);
        value /= 100;
    }
    if (at != to)
        *--at = static_cast<char>('0' + value % 10);
    return end;
}

// How many digits a value below 2^32 has: a few comparisons.
inline int DecimalDigitCount(std::uint32_t value)
{
    if (value < 100000)
        return value < 100 ? (value < 10 ? 1 : 2) : (value < 1000 ? 3 : value < 10000 ? 4 : 5);
    return value < 10000000 ? (value < 1000000 ? 6 : 7) : (value < 100000000 ? 8 : value < 1000000000 ? 9 : 10);
}

// A value of 2^32 or more, in pieces of eight digits.
char* WriteLargeDecimal(char* to, std::uint64_t value);

// Most numbers printed are below 2^32, and 32-bit arithmetic serves them on every platform, the 32-bit ones too.
inline char* WriteJsonUnsigned(char* to, std::uint64_t value)
{
    if (value > UINT32_MAX)
        return WriteLargeDecimal(to, value);
    const auto small = static_cast<std::uint32_t>(value);
    return WriteFixedDigits(to, small, DecimalDigitCount(small));
}

inline char* WriteJsonInteger(char* to, std::int64_t value)
{
    if (value < 0)
        *to++ = '-';
    return WriteJsonUnsigned(to, value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value));
}
