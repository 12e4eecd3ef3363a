/*
 * Gives a UDP session one 64-bit key whichever way a datagram travels. The two endpoints are put
 * in order, address first and then port, and their 12 bytes go through the FNV-1a hash, so both
 * directions hash alike.
 */
#include "UdpSession.h"

#include <cstring>

namespace
{

constexpr std::uint64_t kFnvOffsetBasis = 0xCBF29CE484222325ULL;
constexpr std::uint64_t kFnvPrime = 0x100000001B3ULL;

// Takes the low `bytes` bytes of the value, highest first: port 699 (0x02BB) goes in as 0x02, then
// 0xBB, on any machine.
std::uint64_t Mix(std::uint64_t hash, std::uint64_t value, int bytes)
{
    for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8) {
        hash ^= value >> shift & 0xFF;
        hash *= kFnvPrime;
    }
    return hash;
}

} // namespace

std::int64_t UdpSessionHash(std::uint32_t sourceAddress, std::uint16_t sourcePort, std::uint32_t destinationAddress,
                            std::uint16_t destinationPort)
{
    // With equal addresses the ports decide: 5000 to 699 makes 699 the low end.
    const bool sourceIsLower =
        sourceAddress < destinationAddress || (sourceAddress == destinationAddress && sourcePort <= destinationPort);
    const std::uint32_t lowAddress = sourceIsLower ? sourceAddress : destinationAddress;
    const std::uint16_t lowPort = sourceIsLower ? sourcePort : destinationPort;
    const std::uint32_t highAddress = sourceIsLower ? destinationAddress : sourceAddress;
    const std::uint16_t highPort = sourceIsLower ? destinationPort : sourcePort;

    std::uint64_t hash = kFnvOffsetBasis;
    hash = Mix(hash, lowAddress, 4);
    hash = Mix(hash, lowPort, 2);
    hash = Mix(hash, highAddress, 4);
    hash = Mix(hash, highPort, 2);
    std::int64_t value;
    std::memcpy(&value, &hash, sizeof value); // the same 64 bits, read as signed
    return value;
}
