// The PPP layer's per-byte loops, un-escaping and the FCS-16, each in the implementations
// this build has: vector ones for x86 processors that have the instructions, and portable
// ones for every processor. UnescapeHdlc and PppFcs16 run the first implementation in each
// list that the processor supports; the tests and benchmarks run each one by name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ByteView.h"
#include "DecodeOutcome.h"

// Undoes the escapes of [in, end) into `out`, which has room for end - in bytes. The end of
// what it wrote, or nullptr when an escape is the last byte.
using FHdlcUnescape = std::uint8_t* (*)(const std::uint8_t* in, const std::uint8_t* end, std::uint8_t* out);
// The FCS-16 register advanced over the bytes (PppFcs16).
using FPppFcs16 = std::uint16_t (*)(CByteView bytes, std::uint16_t fcs);

template <typename FKernel> struct CPppKernel {
    const char* m_name;
    bool (*m_isSupported)(); // whether this processor has the instructions it uses
    FKernel m_function;
};

template <typename FKernel> struct CPppKernels {
    using value_type = CPppKernel<FKernel>;
    using const_iterator = const value_type*;

    const CPppKernel<FKernel>* m_first = nullptr;
    std::size_t m_count = 0;

    const CPppKernel<FKernel>* begin() const { return m_first; }
    const CPppKernel<FKernel>* end() const { return m_first + m_count; }
    // The last one, which every processor runs: the reference of the others.
    FKernel Portable() const { return m_first[m_count - 1].m_function; }
};

// Best first; the portable implementation, supported everywhere, comes last.
CPppKernels<FHdlcUnescape> HdlcUnescapeKernels();
CPppKernels<FPppFcs16> PppFcs16Kernels();

// UnescapeHdlc with the given implementation, into a vector or into reused room.
EDecodeOutcome UnescapeHdlcWith(FHdlcUnescape unescape, CByteView escaped, std::vector<std::uint8_t>& out);
EDecodeOutcome UnescapeHdlcInto(FHdlcUnescape unescape, CByteView escaped, std::vector<std::uint8_t>& room,
                                CByteView& unescaped);
