#include "udp/UdpSession.h"

#include <cstring>

#include "Fnv1a.h"

std::int64_t UdpSessionHash(std::uint32_t sourceAddress, std::uint16_t sourcePort, std::uint32_t destinationAddress,
                            std::uint16_t destinationPort)
{
    const bool sourceIsLower =
        sourceAddress < destinationAddress || (sourceAddress == destinationAddress && sourcePort <= destinationPort);
    const std::uint32_t lowAddress = sourceIsLower ? sourceAddress : destinationAddress;
    const std::uint16_t lowPort = sourceIsLower ? sourcePort : destinationPort;
    const std::uint32_t highAddress = sourceIsLower ? destinationAddress : sourceAddress;
    const std::uint16_t highPort = sourceIsLower ? destinationPort : sourcePort;

    std::uint64_t hash = kFnv1aOffsetBasis;
    hash = Fnv1aBigEndian(hash, lowAddress, 4);
    hash = Fnv1aBigEndian(hash, lowPort, 2);
    hash = Fnv1aBigEndian(hash, highAddress, 4);
    hash = Fnv1aBigEndian(hash, highPort, 2);
    std::int64_t value;
    std::memcpy(&value, &hash, sizeof value); // the same 64 bits, read as signed
    return value;
}
