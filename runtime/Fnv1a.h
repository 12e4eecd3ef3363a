// 64-bit FNV-1a, the hash behind the host's session identifiers.
#pragma once

#include <cstdint>

constexpr std::uint64_t kFnv1aOffsetBasis = 14695981039346656037ULL;

// Folds one byte into a running hash.
constexpr std::uint64_t Fnv1aByte(std::uint64_t hash, std::uint8_t byte) { return (hash ^ byte) * 1099511628211ULL; }

// Folds the low `bytes` bytes of `value` into a running hash, most significant first (network order).
constexpr std::uint64_t Fnv1aBigEndian(std::uint64_t hash, std::uint64_t value, int bytes)
{
    for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8)
        hash = Fnv1aByte(hash, static_cast<std::uint8_t>(value >> shift));
    return hash;
}
