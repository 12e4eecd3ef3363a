// UDP (RFC 768): ports and payload.
#pragma once

#include <cstdint>

#include "ByteView.h"
#include "DecodeOutcome.h"

struct CUdpDatagram {
    // kOk; kUdpTruncated (nothing set); kUdpBadLength or kUdpCutShort (ports set, payload as far as it goes).
    EDecodeOutcome m_outcome = EDecodeOutcome::kOk;
    std::uint16_t m_sourcePort = 0;
    std::uint16_t m_destinationPort = 0;
    CByteView m_payload;
};

CUdpDatagram DecodeUdp(CByteView bytes);
