/*
 * Turns escaped HDLC bytes into a PPP protocol number and payload. UnescapeHdlc undoes the
 * escaping into the caller's buffer; DecodePppFrame takes unescaped bytes, checks and drops the
 * FCS where asked, then strips the header. The payload is a view into the frame passed in, so that
 * storage must outlive it.
 */
#include "Ppp.h"

#include <array>

namespace
{

constexpr std::uint16_t kFcsPolynomial = 0x8408; // x^16 + x^12 + x^5 + 1, bit-reversed
constexpr std::size_t kFcsLength = 2;
constexpr std::uint8_t kAllStationsAddress = 0xFF;
constexpr std::uint8_t kUnnumberedInformation = 0x03;
constexpr std::uint8_t kEscapeBit = 0x20;

constexpr std::array<std::uint16_t, 256> MakeFcsTable()
{
    std::array<std::uint16_t, 256> table{};
    for (std::uint16_t byte = 0; byte < 256; ++byte) {
        std::uint16_t value = byte;
        for (int bit = 0; bit < 8; ++bit)
            value = (value & 1) != 0 ? static_cast<std::uint16_t>(value >> 1 ^ kFcsPolynomial) : value >> 1;
        table[byte] = value;
    }
    return table;
}

constexpr std::array<std::uint16_t, 256> kFcsTable = MakeFcsTable();

} // namespace

// The low eight bits of the running value pick the table entry, so passing one piece's result as
// `fcs` continues the sum over the next.
std::uint16_t PppFcs16(CByteView bytes, std::uint16_t fcs)
{
    for (std::size_t i = 0; i < bytes.Size(); ++i)
        fcs = static_cast<std::uint16_t>(fcs >> 8 ^ kFcsTable[(fcs ^ bytes.U8(i)) & 0xFF]);
    return fcs;
}

EDecodeOutcome UnescapeHdlc(CByteView escaped, std::vector<std::uint8_t>& out)
{
    out.clear();
    for (std::size_t i = 0; i < escaped.Size(); ++i) {
        std::uint8_t byte = escaped.U8(i);
        if (byte == kHdlcEscape) {
            if (++i == escaped.Size())
                return EDecodeOutcome::kPppBadEscape;
            // 0x5E after an escape gives 0x7E.
            byte = static_cast<std::uint8_t>(escaped.U8(i) ^ kEscapeBit);
        }
        out.push_back(byte);
    }
    return EDecodeOutcome::kOk;
}

CPppFrame DecodePppFrame(CByteView frame, EPppFcs fcs)
{
    CByteView body = frame;
    if (fcs == EPppFcs::kFcs16) {
        if (frame.Size() < kFcsLength)
            return OutcomeOnly<CPppFrame>(EDecodeOutcome::kPppTooShort);
        // Summing over the FCS bytes too leaves one fixed value for an intact frame, so the
        // received FCS is never read out.
        if (PppFcs16(frame) != kPppFcsGood)
            return OutcomeOnly<CPppFrame>(EDecodeOutcome::kPppBadFcs);
        body = frame.Sub(0, frame.Size() - kFcsLength);
    }
    // Link compression may leave these two bytes out, so their absence is no error.
    if (body.Has(0, 2) && body.U8(0) == kAllStationsAddress && body.U8(1) == kUnnumberedInformation)
        body = body.From(2);
    if (body.Empty())
        return OutcomeOnly<CPppFrame>(EDecodeOutcome::kPppTooShort);

    CPppFrame decoded;
    // A protocol field's last byte is odd, so an odd first byte is a compressed 1-byte field.
    if ((body.U8(0) & 1) != 0) {
        // A lone 0x21 gives protocol 0x21, as the two bytes 00 21 do.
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
