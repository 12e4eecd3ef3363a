// IPv4 (RFC 791): addresses, protocol and payload of one header.
#pragma once

#include <cstdint>

#include "ByteView.h"
#include "DecodeOutcome.h"
#include "PacketDataCodes.h"

struct CIpv4Packet {
    // kOk, kIpv4Truncated or kIpv4BadHeader (nothing else is set), kIpv4Fragment or kIpv4CutShort.
    EDecodeOutcome m_outcome = EDecodeOutcome::kOk;
    std::uint32_t m_source = 0; // first octet most significant
    std::uint32_t m_destination = 0;
    std::uint8_t m_protocol = 0;
    std::uint16_t m_totalLength = 0; // the header's total length field, header included
    CByteView m_payload;             // the bytes the total length covers, as far as they are there
    // Fragmentation: the identification, where the payload sits in its datagram, and whether more follows.
    std::uint16_t m_identification = 0;
    std::uint32_t m_fragmentOffset = 0; // in bytes
    bool m_moreFragments = false;
    bool m_cutShort =
        false; // fewer bytes captured than the total length covers (a fragment's outcome stays kIpv4Fragment)
};

CIpv4Packet DecodeIpv4(CByteView bytes);
// The same, made in place: a packet read back field by field soon after finds each field where it
// was stored, where a copy of the whole, read in wider pieces than it was written, waits for it.
void DecodeIpv4(CByteView bytes, CIpv4Packet& packet);
