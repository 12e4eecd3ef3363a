// SIP (RFC 3261) over UDP or TCP: start line, Call-ID, CSeq, the From and To URIs and the Reason header (RFC 3326),
// and over TCP a message's length. Reads what it can: a malformed message yields the fields that were readable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ByteView.h"
#include "PacketDataCodes.h"

// The ports registered for SIP (RFC 3261 section 19.1.2): a TCP segment there without a start line continues a message.
constexpr std::uint16_t kSipPorts[] = {5060, 5061};
constexpr bool IsSipPort(std::uint16_t port)
{
    for (const std::uint16_t sipPort : kSipPorts)
        if (port == sipPort)
            return true;
    return false;
}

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
    std::string_view m_from;   // the From header's URI (in angle brackets or bare), empty when absent
    std::string_view m_to;     // the To header's
    std::string_view m_reason; // the first Reason header's value, trimmed
};

// The URI of a From or To header's value: within its angle brackets when it has
// them (a display name before), else the bare URI up to its header parameters.
std::string_view SipHeaderUri(std::string_view value);

// The code of a method name (case-sensitive, as SIP methods are).
std::uint32_t SipMethodCode(std::string_view method);

// Whether the payload starts with a SIP request line or a "SIP/2.0" status line.
bool StartsWithSipLine(CByteView payload);

CSipMessage DecodeSip(CByteView payload);

// Over a stream (RFC 3261 section 18.3) a message ends Content-Length bytes after the empty line that
// closes its headers (no Content-Length: no body). The length of the message at the start of `bytes`,
// or false when its headers or its body run past their end.
bool SipMessageLength(CByteView bytes, std::size_t& length);
