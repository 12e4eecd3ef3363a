// SIP (RFC 3261) over UDP: start line, Call-ID and CSeq. Reads what it can: a malformed
// message yields the fields that were readable.
#pragma once

#include <cstdint>
#include <string_view>

#include "ByteView.h"
#include "PacketDataCodes.h"

enum class ESipKind : std::uint8_t { kNone, kRequest, kResponse };

struct CSipMessage {
    ESipKind m_kind = ESipKind::kNone;               // kNone: no SIP start line, nothing else set
    std::uint32_t m_requestMethod = kSipMethodOther; // requests: the request line's method
    std::uint32_t m_statusCode = 0;                  // responses
    bool m_hasCallId = false;
    std::string_view m_callId; // trimmed, non-empty; borrows from the payload
    bool m_hasCSeq = false;
    std::uint32_t m_cseq = 0;
    bool m_hasCSeqMethod = false;
    std::uint32_t m_cseqMethod = kSipMethodOther;
};

// The code of a method name (case-sensitive, as SIP methods are).
std::uint32_t SipMethodCode(std::string_view method);

// Whether the payload starts with a SIP request line or a "SIP/2.0" status line.
bool StartsWithSipLine(CByteView payload);

CSipMessage DecodeSip(CByteView payload);
