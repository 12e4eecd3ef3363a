/*
 * Decodes a GRE header whose length depends on its flag bits and finds the payload behind it. The
 * flags are checked first, because unknown ones leave the layout of the rest uncertain; then the
 * optional fields are added up, any 3GPP2 attributes are skipped, and only then are the key and
 * payload set. The protocol is filled in even when a later check fails.
 */
#include "gre/Gre.h"

namespace {

constexpr std::size_t kBaseHeaderLength = 4;
constexpr std::size_t kOptionalFieldLength = 4;
constexpr std::uint16_t kChecksumBit = 0x8000;
constexpr std::uint16_t kRoutingBit = 0x4000;
constexpr std::uint16_t kKeyBit = 0x2000;
constexpr std::uint16_t kSequenceBit = 0x1000;
constexpr std::uint16_t kStrictSourceRouteBit = 0x0800;
constexpr std::uint16_t kRecursionMask = 0x0700;
constexpr std::uint16_t kAcknowledgmentBit = 0x0080; // enhanced GRE (version 1) only
constexpr std::uint16_t kVersionMask = 0x0007;
constexpr std::uint16_t kEnhancedVersion = 1;

// A 3GPP2 attribute: identifier (top bit marks the last one), length, value.
constexpr std::uint8_t kLastAttributeBit = 0x80;
constexpr std::size_t kAttributeHeaderLength = 2;

// The layouts the decoder cannot follow: source routes, recursion and unknown versions.
bool HasUnknownFlags(std::uint16_t flags)
{
    return (flags & (kRoutingBit | kStrictSourceRouteBit | kRecursionMask)) != 0 ||
           (flags & kVersionMask) > kEnhancedVersion;
}

// The offset after the 3GPP2 attributes that start at `offset`, or 0 when they run past the end.
std::size_t SkipAttributes(CByteView bytes, std::size_t offset)
{
    // Each pass moves on by at least the 2 header bytes, so the loop ends. From offset 4, an
    // attribute of length 2 ends at 8; a last one of length 0 then ends at 10. The offset is never
    // 0 on success, which leaves 0 free to mean failure.
    for (;;) {
        if (!bytes.Has(offset, kAttributeHeaderLength))
            return 0;
        const std::uint8_t identifier = bytes.U8(offset);
        const std::size_t end = offset + kAttributeHeaderLength + bytes.U8(offset + 1);
        if (end > bytes.Size())
            return 0;
        if ((identifier & kLastAttributeBit) != 0)
            return end;
        offset = end;
    }
}

} // namespace

CGrePacket DecodeGre(CByteView bytes)
{
    if (!bytes.Has(0, kBaseHeaderLength))
        return OutcomeOnly<CGrePacket>(EDecodeOutcome::kGreTruncated);
    CGrePacket packet;
    const std::uint16_t flags = bytes.U16(0);
    packet.m_protocol = bytes.U16(2);
    if (HasUnknownFlags(flags)) {
        packet.m_outcome = EDecodeOutcome::kGreUnknownFlags;
        return packet;
    }

    const bool enhanced = (flags & kVersionMask) == kEnhancedVersion;
    // The key follows the checksum field if there is one. Flags 0xB000 (checksum, key, sequence)
    // put the key at 8 and the payload at 16.
    const std::size_t keyOffset = kBaseHeaderLength + ((flags & kChecksumBit) != 0 ? kOptionalFieldLength : 0);
    std::size_t offset = keyOffset;
    offset += (flags & kKeyBit) != 0 ? kOptionalFieldLength : 0;
    offset += (flags & kSequenceBit) != 0 ? kOptionalFieldLength : 0;
    // In version 0 this bit adds no field.
    offset += enhanced && (flags & kAcknowledgmentBit) != 0 ? kOptionalFieldLength : 0;
    if (offset > bytes.Size()) {
        packet.m_outcome = EDecodeOutcome::kGreTruncated;
        return packet;
    }
    if (packet.m_protocol == kGreProtocol3gpp2Packet) {
        offset = SkipAttributes(bytes, offset);
        if (offset == 0) {
            packet.m_outcome = EDecodeOutcome::kGreTruncated;
            return packet;
        }
    }
    // The size check above already covers these 4 bytes.
    if ((flags & kKeyBit) != 0) {
        packet.m_hasKey = true;
        packet.m_key = bytes.U32(keyOffset);
    }
    packet.m_payload = bytes.From(offset);
    return packet;
}
