/*
 * Strips the link header from a captured frame and returns a view of what follows it, choosing the
 * decoder by link type. Ethernet and cooked frames end in the same EtherType test, loopback frames
 * are judged by their address family, and raw ones by the IP version in their first byte. Each
 * decoder that reads a header first checks that its bytes are there, so a short frame gives
 * kLinkTruncated.
 */
#include "link/LinkLayer.h"

namespace {

constexpr std::uint16_t kEtherTypeIpv4 = 0x0800;
constexpr std::uint16_t kEtherTypeVlan = 0x8100;
constexpr std::uint16_t kEtherTypeServiceVlan = 0x88A8;
constexpr std::uint16_t kEtherTypeLegacyServiceVlan = 0x9100;
constexpr std::size_t kEthernetHeaderLength = 14;
constexpr std::size_t kEthernetTypeOffset = 12;
constexpr std::size_t kVlanTagLength = 4;
constexpr std::size_t kSllHeaderLength = 16;
constexpr std::size_t kSllProtocolOffset = 14;
constexpr std::size_t kSll2HeaderLength = 20;
constexpr std::size_t kSll2ProtocolOffset = 0;
constexpr std::size_t kLoopbackHeaderLength = 4;
constexpr std::uint32_t kAddressFamilyInet = 2; // the same on every BSD
constexpr std::uint8_t kIpVersion4 = 4;

CLinkFrame ByEtherType(std::uint16_t etherType, CByteView payload)
{
    return etherType == kEtherTypeIpv4 ? CLinkFrame{EDecodeOutcome::kOk, payload}
                                       : OutcomeOnly<CLinkFrame>(EDecodeOutcome::kNotIpv4);
}

bool IsVlanTag(std::uint16_t etherType)
{
    return etherType == kEtherTypeVlan || etherType == kEtherTypeServiceVlan ||
           etherType == kEtherTypeLegacyServiceVlan;
}

CLinkFrame DecodeEthernet(CByteView frame)
{
    if (!frame.Has(0, kEthernetHeaderLength))
        return OutcomeOnly<CLinkFrame>(EDecodeOutcome::kLinkTruncated);
    std::size_t typeOffset = kEthernetTypeOffset;
    std::uint16_t etherType = frame.U16(typeOffset);
    // Tags may be stacked, and typeOffset names the place of the EtherType just read. One tag
    // moves it from 12 to 16, so the payload starts at 18; two tags give 20 and 22. Each round
    // needs two more bytes in the frame, so even a frame made of nothing but tags ends the loop.
    while (IsVlanTag(etherType)) {
        typeOffset += kVlanTagLength;
        if (!frame.Has(typeOffset, 2))
            return OutcomeOnly<CLinkFrame>(EDecodeOutcome::kLinkTruncated);
        etherType = frame.U16(typeOffset);
    }
    return ByEtherType(etherType, frame.From(typeOffset + 2));
}

// Only headerLength is checked before the protocol is read, so protocolOffset + 2 must not exceed
// it.
CLinkFrame DecodeCooked(CByteView frame, std::size_t headerLength, std::size_t protocolOffset)
{
    if (!frame.Has(0, headerLength))
        return OutcomeOnly<CLinkFrame>(EDecodeOutcome::kLinkTruncated);
    return ByEtherType(frame.U16(protocolOffset), frame.From(headerLength));
}

CLinkFrame DecodeLoopback(CByteView frame)
{
    if (!frame.Has(0, kLoopbackHeaderLength))
        return OutcomeOnly<CLinkFrame>(EDecodeOutcome::kLinkTruncated);
    // Either byte order: the value 2 read the other way round is no address family.
    const std::uint32_t family = frame.U32(0);
    // Reversing the four bytes turns 0x02000000 into 2, so a frame from a writer of either byte
    // order passes one of the two comparisons.
    const std::uint32_t swapped = (family >> 24) | (family >> 8 & 0xFF00) | (family << 8 & 0xFF0000) | (family << 24);
    if (family != kAddressFamilyInet && swapped != kAddressFamilyInet)
        return OutcomeOnly<CLinkFrame>(EDecodeOutcome::kNotIpv4);
    return CLinkFrame{EDecodeOutcome::kOk, frame.From(kLoopbackHeaderLength)};
}

CLinkFrame DecodeRaw(CByteView frame)
{
    if (frame.Empty())
        return OutcomeOnly<CLinkFrame>(EDecodeOutcome::kLinkTruncated);
    // The version is the first byte's high nibble: 0x45 gives 4 and passes, 0x60 (IPv6) gives 6
    // and is refused.
    if (frame.U8(0) >> 4 != kIpVersion4)
        return OutcomeOnly<CLinkFrame>(EDecodeOutcome::kNotIpv4);
    return CLinkFrame{EDecodeOutcome::kOk, frame};
}

} // namespace

CLinkFrame DecodeLink(std::int32_t linkType, CByteView frame)
{
    switch (linkType) {
    case kLinkTypeEthernet:
        return DecodeEthernet(frame);
    case kLinkTypeLinuxSll:
        return DecodeCooked(frame, kSllHeaderLength, kSllProtocolOffset);
    case kLinkTypeLinuxSll2:
        return DecodeCooked(frame, kSll2HeaderLength, kSll2ProtocolOffset);
    case kLinkTypeNull:
    case kLinkTypeLoop:
        return DecodeLoopback(frame);
    case kLinkTypeRaw:
        return DecodeRaw(frame);
    case kLinkTypeIpv4:
        // This link type carries IPv4 only, so nothing is examined here: even an empty frame gives
        // kOk, and its length is left to the IPv4 decoder.
        return CLinkFrame{EDecodeOutcome::kOk, frame};
    default:
        return OutcomeOnly<CLinkFrame>(EDecodeOutcome::kLinkUnsupported);
    }
}
