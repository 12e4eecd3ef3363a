// The UDP session value: one number for both directions of a UDP flow.
#pragma once

#include <cstdint>

// 64-bit FNV-1a over the lower (address, port) pair and then the higher one,
// 4 + 2 bytes each, big-endian; pairs compare by address, then port.
std::int64_t UdpSessionHash(std::uint32_t sourceAddress, std::uint16_t sourcePort, std::uint32_t destinationAddress,
                            std::uint16_t destinationPort);

// UdpSessionHash, remembering the values of the last two flows: a call's media runs one flow each
// way, their datagrams taking turns, and the hash is a chain of twelve multiplications.
class CUdpSessionValues {
public:
    std::int64_t Of(std::uint32_t sourceAddress, std::uint16_t sourcePort, std::uint32_t destinationAddress,
                    std::uint16_t destinationPort);

private:
    // A flow by its ends, each as one number, address then port (their order is that of the
    // pairs), and its value.
    struct CFlow {
        std::uint64_t m_lowEnd = 0;
        std::uint64_t m_highEnd = 0;
        std::int64_t m_value = 0;
        bool m_bKnown = false;

        bool Is(std::uint64_t lowEnd, std::uint64_t highEnd) const
        {
            return m_bKnown && m_lowEnd == lowEnd && m_highEnd == highEnd;
        }
    };
    CFlow m_last;
    CFlow m_beforeLast;
};
