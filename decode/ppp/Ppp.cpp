#include "ppp/Ppp.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr std::uint16_t kFcsPolynomial = 0x8408; // x^16 + x^12 + x^5 + 1, bit-reversed
constexpr std::size_t kFcsLength = 2;
constexpr std::uint8_t kAllStationsAddress = 0xFF;
constexpr std::uint8_t kUnnumberedInformation = 0x03;
constexpr std::uint8_t kEscapeBit = 0x20;

// Slicing-by-8: kFcsTables[0] advances the register over one byte; kFcsTables[k] over one
// byte followed by k zero bytes. Eight lookups then advance it over eight bytes at once,
// instead of eight dependent lookups.
constexpr std::size_t kFcsSlices = 8;
using CFcsTables = std::array<std::array<std::uint16_t, 256>, kFcsSlices>;

constexpr std::uint16_t ShiftOneByte(std::uint16_t fcs, const std::array<std::uint16_t, 256>& table)
{
    return static_cast<std::uint16_t>(fcs >> 8 ^ table[fcs & 0xFF]);
}

constexpr CFcsTables MakeFcsTables()
{
    CFcsTables tables{};
    for (std::uint16_t byte = 0; byte < 256; ++byte) {
        std::uint16_t value = byte;
        for (int bit = 0; bit < 8; ++bit)
            value = (value & 1) != 0 ? static_cast<std::uint16_t>(value >> 1 ^ kFcsPolynomial) : value >> 1;
        tables[0][byte] = value;
    }
    for (std::size_t slice = 1; slice < kFcsSlices; ++slice)
        for (std::size_t byte = 0; byte < 256; ++byte)
            tables[slice][byte] = ShiftOneByte(tables[slice - 1][byte], tables[0]);
    return tables;
}

constexpr CFcsTables kFcsTables = MakeFcsTables();

constexpr std::size_t kWordBytes = sizeof(std::uint64_t);

// Whether any byte of `word` is `byte`. Those bytes are zero after the XOR, and for any x,
// (x - 0x01..01) & ~x & 0x80..80 is non-zero exactly when some byte of x is zero.
constexpr bool HasByte(std::uint64_t word, std::uint8_t byte)
{
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
    const std::uint64_t zeroWhereEqual = word ^ (kOnes * byte);
    return ((zeroWhereEqual - kOnes) & ~zeroWhereEqual & kHighBits) != 0;
}

} // namespace

std::uint16_t PppFcs16(CByteView bytes, std::uint16_t fcs)
{
    std::size_t i = 0;
    for (; i + kFcsSlices <= bytes.Size(); i += kFcsSlices) {
        // The register's two bytes meet the block's first two; each byte then needs the table
        // that also accounts for the bytes after it in the block.
        const std::uint16_t head = static_cast<std::uint16_t>(fcs ^ (bytes.U8(i) | bytes.U8(i + 1) << 8));
        fcs = static_cast<std::uint16_t>(kFcsTables[7][head & 0xFF] ^ kFcsTables[6][head >> 8] ^
                                         kFcsTables[5][bytes.U8(i + 2)] ^ kFcsTables[4][bytes.U8(i + 3)] ^
                                         kFcsTables[3][bytes.U8(i + 4)] ^ kFcsTables[2][bytes.U8(i + 5)] ^
                                         kFcsTables[1][bytes.U8(i + 6)] ^ kFcsTables[0][bytes.U8(i + 7)]);
    }
    for (; i < bytes.Size(); ++i)
        fcs = ShiftOneByte(static_cast<std::uint16_t>(fcs ^ bytes.U8(i)), kFcsTables[0]);
    return fcs;
}

EDecodeOutcome UnescapeHdlc(CByteView escaped, std::vector<std::uint8_t>& out)
{
    // Unescaping only shrinks, so the output is written in place; eight bytes free of
    // escapes (most of a frame's payload) are copied as one word.
    if (out.size() < escaped.Size())
        out.resize(escaped.Size());
    const std::uint8_t* in = escaped.m_data;
    const std::uint8_t* const end = in + escaped.Size();
    std::uint8_t* const first = out.data();
    std::uint8_t* written = first;
    while (in != end) {
        const std::size_t left = static_cast<std::size_t>(end - in);
        if (left >= kWordBytes) {
            std::uint64_t word = 0;
            std::memcpy(&word, in, kWordBytes);
            if (!HasByte(word, kHdlcEscape)) {
                std::memcpy(written, &word, kWordBytes);
                in += kWordBytes;
                written += kWordBytes;
                continue;
            }
        }
        // An escape is near: the next word's worth goes byte by byte.
        const std::uint8_t* const stop = in + std::min(left, kWordBytes);
        while (in < stop) {
            std::uint8_t byte = *in++;
            if (byte == kHdlcEscape) {
                if (in == end) {
                    out.clear();
                    return EDecodeOutcome::kPppBadEscape;
                }
                byte = static_cast<std::uint8_t>(*in++ ^ kEscapeBit);
            }
            *written++ = byte;
        }
    }
    out.resize(static_cast<std::size_t>(written - first));
    return EDecodeOutcome::kOk;
}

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
    if (body.Has(0, 2) && body.U8(0) == kAllStationsAddress && body.U8(1) == kUnnumberedInformation)
        body = body.From(2);
    if (body.Empty())
        return OutcomeOnly<CPppFrame>(EDecodeOutcome::kPppTooShort);

    CPppFrame decoded;
    // A protocol field's last byte is odd, so an odd first byte is a compressed 1-byte field.
    if ((body.U8(0) & 1) != 0) {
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
