/*
 * Reads the K/N text that names one part of a run, and hashes a tunnel's two addresses into the
 * number that PartOfTunnel reduces modulo N.
 */
#include "PartitionKey.h"

#include <utility>

namespace {

constexpr std::uint32_t kFnv32OffsetBasis = 2166136261U;
constexpr std::uint32_t kFnv32Prime = 16777619U;

std::uint32_t Fnv32Address(std::uint32_t hash, std::uint32_t address)
{
    // Shifting takes the highest byte first whatever the host's own byte order.
    for (int shift = 24; shift >= 0; shift -= 8)
        hash = (hash ^ ((address >> shift) & 0xFFU)) * kFnv32Prime;
    return hash;
}

// A decimal of at most 9 digits (so that it fits 32 bits with room), else false.
bool ReadCount(std::string_view digits, std::uint32_t& value)
{
    constexpr std::size_t kMaxDigits = 9;
    if (digits.empty() || digits.size() > kMaxDigits)
        return false;
    value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
    }
    return true;
}

} // namespace

bool ParsePartition(std::string_view text, CPartition& partition, std::string& error)
{
    const std::size_t slash = text.find('/');
    std::uint32_t part = 0;
    std::uint32_t parts = 0;
    // Without the npos test, slash + 1 would wrap to 0 and "5" would be read as both K and N.
    if (slash == std::string_view::npos || !ReadCount(text.substr(0, slash), part) ||
        !ReadCount(text.substr(slash + 1), parts)) {
        error = "expected K/N: the part K (0 to N-1) of N parts, both decimal";
        return false;
    }
    // Must come before the range check, whose message would otherwise wrap parts - 1 to
    // 4294967295.
    if (parts == 0) {
        error = "N is 0: there must be at least one part";
        return false;
    }
    if (part >= parts) {
        error = "K is " + std::to_string(part) + ": the parts of " + std::to_string(parts) + " are 0 to " +
                std::to_string(parts - 1);
        return false;
    }
    // Stored only after every check, so a failed parse leaves the caller's partition as it was.
    partition.m_part = part;
    partition.m_parts = parts;
    return true;
}

std::uint32_t PartitionHash(std::uint32_t address, std::uint32_t otherAddress)
{
    // Ordering the pair makes both directions hash alike: (9, 4) and (4, 9) both hash 4, then 9.
    if (otherAddress < address)
        std::swap(address, otherAddress);
    return Fnv32Address(Fnv32Address(kFnv32OffsetBasis, address), otherAddress);
}
