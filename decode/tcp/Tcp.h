// TCP (RFC 793): ports and payload of one segment. Segments are not put back into
// streams: what a segment holds is all that is decoded from it.
#pragma once

#include <cstdint>

#include "ByteView.h"
#include "DecodeOutcome.h"

struct CTcpSegment {
    // kOk; kTcpTruncated or kTcpBadHeader (nothing set).
    EDecodeOutcome m_outcome = EDecodeOutcome::kOk;
    std::uint16_t m_sourcePort = 0;
    std::uint16_t m_destinationPort = 0;
    CByteView m_payload; // after the header and its options
};

CTcpSegment DecodeTcp(CByteView bytes);
