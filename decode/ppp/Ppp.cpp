/*
 * Takes one unescaped PPP frame apart from both ends: the checksum off the back, then the optional
 * address and control bytes and the protocol field off the front.
 */
#include "ppp/Ppp.h"

#include <cstddef>

namespace {

constexpr std::size_t kFcsLength = 2;
constexpr std::uint8_t kAllStationsAddress = 0xFF;
constexpr std::uint8_t kUnnumberedInformation = 0x03;

} // namespace

CPppFrame DecodePppFrame(CByteView frame, EPppFcs fcs)
{
    CByteView body = frame;
    if (fcs == EPppFcs::kFcs16) {
        if (frame.Size() < kFcsLength)
            return OutcomeOnly<CPppFrame>(EDecodeOutcome::kPppTooShort);
        if (PppFcs16(frame) != kPppFcsGood)
            return OutcomeOnly<CPppFrame>(EDecodeOutcome::kPppBadFcs);
        body = frame.Sub(0, frame.Size() - kFcsLength);
    }
    // This has to precede the protocol test: 0xFF is odd and would pass for a 1-byte protocol
    // field.
    if (body.Has(0, 2) && body.U8(0) == kAllStationsAddress && body.U8(1) == kUnnumberedInformation)
        body = body.From(2);
    if (body.Empty())
        return OutcomeOnly<CPppFrame>(EDecodeOutcome::kPppTooShort);

    CPppFrame decoded;
    // A protocol field's last byte is odd, so an odd first byte is a compressed 1-byte field.
    if ((body.U8(0) & 1) != 0) {
        // 21 45 gives protocol 0x0021 with the payload at 45; 00 21 45 gives the same through the
        // other branch.
        decoded.m_protocol = body.U8(0);
        decoded.m_payload = body.From(1);
    } else {
        if (!body.Has(0, 2))
            return OutcomeOnly<CPppFrame>(EDecodeOutcome::kPppTooShort);
        decoded.m_protocol = body.U16(0);
        decoded.m_payload = body.From(2);
    }
    return decoded;
}
