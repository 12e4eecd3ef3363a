// The implementations the lists in PppKernels.cpp name, and what they share.
#pragma once

#include <cstdint>

#include "ByteView.h"
#include "ppp/Ppp.h"

// x86 processors, and compilers that build functions for instructions beyond the build's own flags.
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#define QEL_PPP_X86 1
#else
#define QEL_PPP_X86 0
#endif

// Moves one byte, or an escape and the byte it escapes, from `in` to `out`; false when the
// escape is the last byte before `end`.
inline bool TakeHdlcByte(const std::uint8_t*& in, const std::uint8_t* end, std::uint8_t*& out)
{
    std::uint8_t byte = *in++;
    if (byte == kHdlcEscape) {
        if (in == end)
            return false;
        byte = static_cast<std::uint8_t>(*in++ ^ kHdlcEscapeBit);
    }
    *out++ = byte;
    return true;
}

// The bytes from `in` to `end` one by one, as FHdlcUnescape.
inline std::uint8_t* UnescapeHdlcBytewise(const std::uint8_t* in, const std::uint8_t* end, std::uint8_t* out)
{
    while (in != end)
        if (!TakeHdlcByte(in, end, out))
            return nullptr;
    return out;
}

std::uint8_t* UnescapeHdlcPortable(const std::uint8_t* in, const std::uint8_t* end, std::uint8_t* out);
std::uint16_t PppFcs16Portable(CByteView bytes, std::uint16_t fcs);

#if QEL_PPP_X86
std::uint8_t* UnescapeHdlcSse2(const std::uint8_t* in, const std::uint8_t* end, std::uint8_t* out);
std::uint8_t* UnescapeHdlcAvx2(const std::uint8_t* in, const std::uint8_t* end, std::uint8_t* out);
std::uint16_t PppFcs16Clmul(CByteView bytes, std::uint16_t fcs);
#endif
