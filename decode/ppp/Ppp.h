// PPP frames: HDLC-like framing (RFC 1662) and the protocol field.
#pragma once

#include <cstdint>
#include <vector>

#include "ByteView.h"
#include "DecodeOutcome.h"

constexpr std::uint8_t kHdlcFlag = 0x7E;
constexpr std::uint8_t kHdlcEscape = 0x7D;
constexpr std::uint8_t kHdlcEscapeBit = 0x20; // the byte after an escape is sent XORed with it
constexpr std::uint16_t kPppProtocolIpv4 = 0x0021;

// Whether a frame ends in a 16-bit frame check sequence.
enum class EPppFcs : std::uint8_t { kFcs16, kNone };

// The FCS-16 register over `bytes`, starting from the initial value; over a frame
// and its own FCS a correct frame gives kPppFcsGood.
std::uint16_t PppFcs16(CByteView bytes, std::uint16_t fcs = 0xFFFF);
constexpr std::uint16_t kPppFcsGood = 0xF0B8;

// Undoes the escapes of the bytes between two flags into `out` (its contents replaced, its storage reused).
// kPppBadEscape when an escape is the last byte, which aborts the frame.
EDecodeOutcome UnescapeHdlc(CByteView escaped, std::vector<std::uint8_t>& out);
// The same into `room`, which keeps its size from frame to frame (only growing, never filled):
// `unescaped` is the frame at its start, empty unless kOk.
EDecodeOutcome UnescapeHdlc(CByteView escaped, std::vector<std::uint8_t>& room, CByteView& unescaped);

struct CPppFrame {
    // kOk, kPppBadFcs or kPppTooShort (nothing set).
    EDecodeOutcome m_outcome = EDecodeOutcome::kOk;
    std::uint16_t m_protocol = 0;
    CByteView m_payload;
};

// One unescaped frame: the FCS (checked and removed when there is one), optional FF 03,
// a 1-byte (odd first byte) or 2-byte protocol field, the information field.
CPppFrame DecodePppFrame(CByteView frame, EPppFcs fcs);
