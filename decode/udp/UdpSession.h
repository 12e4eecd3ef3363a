// The UDP session value: one number for both directions of a UDP flow.
#pragma once

#include <cstdint>
#include <utility>

#include "CRecentTwo.h"

// 64-bit FNV-1a over the lower (address, port) pair and then the higher one,
// 4 + 2 bytes each, big-endian; pairs compare by address, then port.
std::int64_t UdpSessionHash(std::uint32_t sourceAddress, std::uint16_t sourcePort, std::uint32_t destinationAddress,
                            std::uint16_t destinationPort);

// UdpSessionHash, remembering the values of the last two flows (both directions are one flow):
// datagrams come in runs of a flow or two taking turns, and the hash is a chain of twelve multiplications.
class CUdpSessionValues {
public:
    std::int64_t Of(std::uint32_t sourceAddress, std::uint16_t sourcePort, std::uint32_t destinationAddress,
                    std::uint16_t destinationPort);

private:
    // A flow by its ends, each as one number, address then port, the lower end first.
    using TEnds = std::pair<std::uint64_t, std::uint64_t>;
    CRecentTwo<TEnds, std::int64_t> m_recent;
};
