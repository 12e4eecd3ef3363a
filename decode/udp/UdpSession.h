// The UDP session value: one number for both directions of a UDP flow.
#pragma once

#include <cstdint>

// 64-bit FNV-1a over the lower (address, port) pair and then the higher one,
// 4 + 2 bytes each, big-endian; pairs compare by address, then port.
std::int64_t UdpSessionHash(std::uint32_t sourceAddress, std::uint16_t sourcePort, std::uint32_t destinationAddress,
                            std::uint16_t destinationPort);
