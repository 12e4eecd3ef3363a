// A11 signalling (3GPP2 A.S0017, the A10/A11 interface; UDP port 699): message type, a registration's lifetime
// and reply code, and the session key and mobile's identity (MN ID) of the Session Specific Extension.
#pragma once

#include <cstdint>
#include <string>

#include "ByteView.h"
#include "DecodeOutcome.h"
#include "PacketDataCodes.h"

constexpr std::uint16_t kA11Port = 699;

struct CA11Message {
    // kOk, kA11ShortHeader, kA11UnknownType or kA11ExtensionOverrun; what was read before stays set.
    EDecodeOutcome m_outcome = EDecodeOutcome::kOk;
    bool m_hasType = false;
    std::uint8_t m_type = 0;
    bool m_hasKey = false;
    std::uint32_t m_key = 0;    // the first Session Specific Extension's key
    bool m_hasLifetime = false; // registration requests and replies
    std::uint16_t m_lifetime = 0;
    bool m_hasReplyCode = false; // registration replies
    std::uint8_t m_replyCode = 0;
    // The MN ID's digits of that extension (an IMSI or MIN), empty when it holds none.
    std::string m_subscriber;
};

// The fixed header length of a message type, 0 for a type without a known one.
std::size_t A11FixedHeaderLength(std::uint8_t type);

CA11Message DecodeA11(CByteView payload);
