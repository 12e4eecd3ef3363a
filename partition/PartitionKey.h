// Which part of a partitioned run a tunnel belongs to. The key is the tunnel's
// outer address pair (PCF and PDSN), so that a tunnel's A11 registrations and its
// GRE packets fall in one part whichever way they run. The hash is fixed and
// unseeded (32-bit FNV-1a), so that every process of a run, on any machine,
// puts a tunnel in the same part.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Part K of N (0 <= K < N).
struct CPartition {
    std::uint32_t m_part = 0;
    std::uint32_t m_parts = 1;

    bool Whole() const { return m_parts == 1; }
    std::string Text() const { return std::to_string(m_part) + "/" + std::to_string(m_parts); }
};

// Reads "K/N" (decimal, 0 <= K < N); false with `error` saying what is wrong.
bool ParsePartition(std::string_view text, CPartition& partition, std::string& error);

// 32-bit FNV-1a of the two addresses, the numerically smaller first, each in network order.
std::uint32_t PartitionHash(std::uint32_t address, std::uint32_t otherAddress);

// The part of the tunnel between the two addresses: PartitionHash mod `parts`.
inline std::uint32_t PartOfTunnel(std::uint32_t address, std::uint32_t otherAddress, std::uint32_t parts)
{
    return PartitionHash(address, otherAddress) % parts;
}
