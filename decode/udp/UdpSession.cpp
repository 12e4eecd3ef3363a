/*
 * Gives a UDP flow one number whichever way a datagram travels, by ordering the two ends before
 * hashing them. UdpSessionHash uses a fresh CUdpSessionValues for a single answer, while an object
 * that is kept looks among its recent values first and hashes only on a miss.
 */
#include "udp/UdpSession.h"

#include <cstring>

#include "Fnv1a.h"

namespace {

constexpr std::uint64_t EndOf(std::uint32_t address, std::uint16_t port)
{
    // The address sits above the 16 port bits, so comparing two ends compares addresses first;
    // address 0x0A000001 with port 0x13C4 gives 0x0A00000113C4, which fills the 6 bytes hashed.
    return static_cast<std::uint64_t>(address) << 16 | port;
}

// The hash of the ends, lower first, each as its 6 bytes.
std::int64_t HashOfEnds(std::uint64_t lowEnd, std::uint64_t highEnd)
{
    const std::uint64_t hash = Fnv1aBigEndian(Fnv1aBigEndian(kFnv1aOffsetBasis, lowEnd, 6), highEnd, 6);
    std::int64_t value;
    std::memcpy(&value, &hash, sizeof value); // the same 64 bits, read as signed
    return value;
}

} // namespace

std::int64_t UdpSessionHash(std::uint32_t sourceAddress, std::uint16_t sourcePort, std::uint32_t destinationAddress,
                            std::uint16_t destinationPort)
{
    return CUdpSessionValues().Of(sourceAddress, sourcePort, destinationAddress, destinationPort);
}

std::int64_t CUdpSessionValues::Of(std::uint32_t sourceAddress, std::uint16_t sourcePort,
                                   std::uint32_t destinationAddress, std::uint16_t destinationPort)
{
    const std::uint64_t source = EndOf(sourceAddress, sourcePort);
    const std::uint64_t destination = EndOf(destinationAddress, destinationPort);
    const std::uint64_t low = source <= destination ? source : destination;
    const std::uint64_t high = source <= destination ? destination : source;
    const TEnds ends{low, high};
    if (const std::int64_t* recent = m_recent.Find(ends))
        return *recent;
    const std::int64_t value = HashOfEnds(low, high);
    m_recent.Keep(ends, value);
    return value;
}
