// The FCS-16 by table lookups, for every processor.
#include <array>
#include <cstddef>

#include "ppp/PppImplementations.h"

namespace {

constexpr std::uint16_t kFcsPolynomial = 0x8408; // x^16 + x^12 + x^5 + 1, bit-reversed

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

} // namespace

std::uint16_t PppFcs16Portable(CByteView bytes, std::uint16_t fcs)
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
