// GRE (RFC 2784; key and sequence number, RFC 2890) as IPv4 protocol 47, versions 0 and 1: key, payload protocol and
// payload.
#pragma once

#include <cstdint>

#include "ByteView.h"
#include "DecodeOutcome.h"

constexpr std::uint16_t kGreProtocolIpv4 = 0x0800;
constexpr std::uint16_t kGreProtocolPpp = 0x880B;             // one PPP frame, no HDLC framing
constexpr std::uint16_t kGreProtocolUnstructuredPpp = 0x8881; // a PPP byte stream in HDLC-like framing
constexpr std::uint16_t kGreProtocol3gpp2Packet = 0x88D2;     // 3GPP2 attributes, then HDLC-like framing

struct CGrePacket {
    // kOk, kGreTruncated or kGreUnknownFlags; only kOk sets the key and payload.
    EDecodeOutcome m_outcome = EDecodeOutcome::kOk;
    std::uint16_t m_protocol = 0;
    bool m_hasKey = false;
    std::uint32_t m_key = 0; // all 4 bytes, whatever the version makes of them
    CByteView m_payload;     // after the header and, for 0x88D2, its attributes
};

CGrePacket DecodeGre(CByteView bytes);
