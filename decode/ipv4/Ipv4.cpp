/*
 * Decodes an IPv4 header into addresses, protocol, payload and fragment fields. Bad or incomplete
 * headers return early with only the outcome set; fragments and packets cut short by the capture
 * still get every field.
 */
#include "ipv4/Ipv4.h"

namespace {

constexpr std::size_t kMinHeaderLength = 20;
constexpr std::uint8_t kVersion4 = 4;
constexpr std::size_t kTotalLengthOffset = 2;
constexpr std::size_t kIdentificationOffset = 4;
constexpr std::size_t kFragmentOffset = 6;
constexpr std::uint32_t kFragmentUnit = 8; // the offset field counts 8-byte units
constexpr std::uint16_t kMoreFragments = 0x2000;
constexpr std::uint16_t kFragmentOffsetMask = 0x1FFF;
constexpr std::size_t kProtocolOffset = 9;
constexpr std::size_t kSourceOffset = 12;
constexpr std::size_t kDestinationOffset = 16;

} // namespace

CIpv4Packet DecodeIpv4(CByteView bytes)
{
    CIpv4Packet packet;
    DecodeIpv4(bytes, packet);
    return packet;
}

void DecodeIpv4(CByteView bytes, CIpv4Packet& packet)
{
    packet = CIpv4Packet();
    if (!bytes.Has(0, kMinHeaderLength)) {
        packet.m_outcome = EDecodeOutcome::kIpv4Truncated;
        return;
    }
    const std::uint8_t versionAndLength = bytes.U8(0);
    const std::size_t headerLength = static_cast<std::size_t>(versionAndLength & 0x0F) * 4;
    const std::size_t totalLength = bytes.U16(kTotalLengthOffset);
    // The low four bits count 4-byte words, so 0x45 gives 20 bytes. Refusing a total length below
    // the header's also keeps the payload length below from wrapping.
    if (versionAndLength >> 4 != kVersion4 || headerLength < kMinHeaderLength || totalLength < headerLength) {
        packet.m_outcome = EDecodeOutcome::kIpv4BadHeader;
        return;
    }
    if (!bytes.Has(0, headerLength)) {
        packet.m_outcome = EDecodeOutcome::kIpv4Truncated;
        return;
    }
    packet.m_source = bytes.U32(kSourceOffset);
    packet.m_destination = bytes.U32(kDestinationOffset);
    packet.m_protocol = bytes.U8(kProtocolOffset);
    packet.m_totalLength = static_cast<std::uint16_t>(totalLength);
    // The length comes from the header, so link-layer padding after the packet stays out of the
    // payload.
    packet.m_payload = bytes.Sub(headerLength, totalLength - headerLength);
    const std::uint16_t fragment = bytes.U16(kFragmentOffset);
    packet.m_identification = bytes.U16(kIdentificationOffset);
    // For example, 0x2003 gives offset 24 with more to come. The largest offset is 8191 * 8 =
    // 65528.
    packet.m_fragmentOffset = static_cast<std::uint32_t>(fragment & kFragmentOffsetMask) * kFragmentUnit;
    packet.m_moreFragments = (fragment & kMoreFragments) != 0;
    packet.m_cutShort = totalLength > bytes.Size();
    // Being a fragment takes precedence, so a fragment cut short shows that only in m_cutShort.
    if (packet.m_moreFragments || packet.m_fragmentOffset != 0)
        packet.m_outcome = EDecodeOutcome::kIpv4Fragment;
    else if (packet.m_cutShort)
        packet.m_outcome = EDecodeOutcome::kIpv4CutShort;
}
