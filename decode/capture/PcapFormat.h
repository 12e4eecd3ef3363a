// The classic pcap file layout (draft-ietf-opsawg-pcap): a file header, then
// one record header before each frame's bytes, every field in the writer's
// byte order, which the magic number tells.
#pragma once

#include <cstddef>
#include <cstdint>

// File header: magic u32, major u16, minor u16, reserved u32 x2, snapshot length u32, link type u32.
constexpr std::uint32_t kPcapMagicMicroseconds = 0xA1B2C3D4;
constexpr std::uint32_t kPcapMagicNanoseconds = 0xA1B23C4D;
constexpr std::uint16_t kPcapMajorVersion = 2;
constexpr std::uint16_t kPcapMinorVersion = 4;
constexpr std::size_t kPcapFileHeaderBytes = 24;
// Record header: seconds u32, fraction u32 (micro- or nanoseconds), captured length u32, original length u32.
constexpr std::size_t kPcapRecordHeaderBytes = 16;
// The snapshot length libpcap's tools write for "no limit".
constexpr std::uint32_t kPcapMaxSnapshotLength = 262144;
