// A11 signalling (3GPP2 A.S0017, the A10/A11 interface; UDP port 699): message type and the session key of the
// Session Specific Extension.
#pragma once

#include <cstdint>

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
    std::uint32_t m_key = 0; // the first Session Specific Extension's key
};

// The fixed header length of a message type, 0 for a type without a known one.
std::size_t A11FixedHeaderLength(std::uint8_t type);

CA11Message DecodeA11(CByteView payload);
