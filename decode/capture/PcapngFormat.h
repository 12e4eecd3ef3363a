// The pcapng file layout (draft-ietf-opsawg-pcapng): block type codes, the
// sizes of block frames and fixed fields, option codes. Written once here for
// the reader and for a writer alike.
//
// Every block is [type u32][total length u32][body][total length u32], the
// total length counting all of it and a multiple of 4; fields are in the byte
// order of the section, which its section header's byte-order magic tells.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The frame around every body: type and total length before it, total length after it.
constexpr std::size_t kPcapngBlockHeaderBytes = 8;
constexpr std::size_t kPcapngBlockTrailerBytes = 4;
constexpr std::size_t kPcapngBlockFrameBytes = kPcapngBlockHeaderBytes + kPcapngBlockTrailerBytes;
constexpr std::size_t kPcapngAlignment = 4; // block lengths, and options and packet data padded to it

// Section header body: byte-order magic u32, major u16, minor u16, section length i64 (-1: not given), options.
constexpr std::uint32_t kPcapngByteOrderMagic = 0x1A2B3C4D;
constexpr std::size_t kPcapngByteOrderMagicBytes = 4;
constexpr std::size_t kPcapngSectionHeaderFixedBytes = 16;
constexpr std::uint16_t kPcapngMajorVersion = 1;
constexpr std::uint16_t kPcapngMinorVersion = 0;
constexpr std::uint16_t kPcapngMinorVersionAlso = 2; // written by early writers; read as 1.0
constexpr std::int64_t kPcapngSectionLengthUnknown = -1;

// Interface description body: link type u16, reserved u16, snapshot length u32 (0: no limit), options.
constexpr std::size_t kPcapngInterfaceFixedBytes = 8;
// Enhanced packet body: interface ID u32, time high u32, time low u32, captured length u32, original length u32,
// packet data padded, options.
constexpr std::size_t kPcapngEnhancedPacketFixedBytes = 20;
// Packet block body: interface ID u16, drops u16, then as the enhanced packet block from the time on.
constexpr std::size_t kPcapngPacketFixedBytes = 20;
// Simple packet body: original length u32, packet data padded (captured on the section's first interface).
constexpr std::size_t kPcapngSimplePacketFixedBytes = 4;

// X(enumerator, type code, name in messages, bytes of the fixed fields its body begins with)
#define QEL_PCAPNG_BLOCK_TYPES(X)                                                                                      \
    X(SectionHeader, 0x0A0D0D0Au, "section header block", kPcapngSectionHeaderFixedBytes)                              \
    X(InterfaceDescription, 0x00000001u, "interface description block", kPcapngInterfaceFixedBytes)                    \
    /* obsolete: the enhanced packet block with a 16-bit interface ID and a drop count */                              \
    X(Packet, 0x00000002u, "packet block", kPcapngPacketFixedBytes)                                                    \
    X(SimplePacket, 0x00000003u, "simple packet block", kPcapngSimplePacketFixedBytes)                                 \
    X(NameResolution, 0x00000004u, "name resolution block", 0)                                                         \
    X(InterfaceStatistics, 0x00000005u, "interface statistics block", 0)                                               \
    X(EnhancedPacket, 0x00000006u, "enhanced packet block", kPcapngEnhancedPacketFixedBytes)                           \
    X(DecryptionSecrets, 0x0000000Au, "decryption secrets block", 0)                                                   \
    X(Custom, 0x00000BADu, "custom block", 0)                                                                          \
    X(CustomNoCopy, 0x40000BADu, "custom block", 0)

enum class EPcapngBlock : std::uint32_t {
#define QEL_PCAPNG_BLOCK_ENUMERATOR(name, code, text, fixed) k##name = (code),
    QEL_PCAPNG_BLOCK_TYPES(QEL_PCAPNG_BLOCK_ENUMERATOR)
#undef QEL_PCAPNG_BLOCK_ENUMERATOR
};

// "enhanced packet block", or "block of type 0x..." for a type this list does not hold.
std::string PcapngBlockName(std::uint32_t type);
// The bytes of fixed fields a block of the type has before its variable part (0 for types not read).
std::size_t PcapngFixedBytes(std::uint32_t type);

// Options: code u16, length u16, value padded; a list ends with opt_endofopt or with the body.
constexpr std::size_t kPcapngOptionHeaderBytes = 4;
constexpr std::uint16_t kPcapngOptionEnd = 0;
// Interface description options. if_tsresol, u8: time stamps count 10^-n seconds, or
// 2^-n with bit 7 set (n: bits 0-6); 10^-6 when the option is absent.
constexpr std::uint16_t kPcapngOptionTimeResolution = 9;
constexpr std::uint8_t kPcapngTimeResolutionBase2 = 0x80;
constexpr std::uint8_t kPcapngTimeResolutionDefault = 6;
constexpr std::uint8_t kPcapngTimeResolutionNanoseconds = 9;
// if_tsoffset, i64: whole seconds added to every time stamp of the interface.
constexpr std::uint16_t kPcapngOptionTimeOffset = 14;

// The largest block the reader takes: 64 times the longest frame a capture tool
// writes (libpcap's snapshot length caps at 262,144 bytes), small enough that a
// hostile length cannot make a 32-bit host set much memory aside.
constexpr std::uint32_t kPcapngMaxBlockBytes = 16u << 20;
// The most interfaces a section may describe (real captures have a handful).
constexpr std::size_t kPcapngMaxInterfaces = 65536;

// `size` rounded up to the alignment.
constexpr std::size_t PcapngPadded(std::size_t size) { return (size + kPcapngAlignment - 1) & ~(kPcapngAlignment - 1); }
