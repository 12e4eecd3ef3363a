// Protocol numbers and message codes the tracker recognises.
#pragma once

#include <cstdint>

constexpr std::int32_t kIpProtocolUdp = 17;

// Application-protocol indications (codes of the host's schema) that the tracker
// follows past classification: SIP whose session IDs it derives from the
// Call-ID, SIP whose session ID the data state already holds, and one more
// kind that gets only its direction and port.
constexpr std::int16_t kIndicationSipDerived = 7;
constexpr std::int16_t kIndicationSipHeld = 8;
constexpr std::int16_t kIndicationDirectionOnly = 9;

// A11 registration message types: request and acknowledge travel from the
// radio network to the serving node, reply and update the other way.
constexpr std::uint8_t kA11RegistrationRequest = 1;
constexpr std::uint8_t kA11RegistrationReply = 3;
constexpr std::uint8_t kA11RegistrationUpdate = 20;
constexpr std::uint8_t kA11RegistrationAcknowledge = 21;

enum class EA11Registration { kNone, kUplink, kDownlink };

inline EA11Registration ClassifyA11Message(std::uint8_t messageType)
{
    switch (messageType) {
    case kA11RegistrationRequest:
    case kA11RegistrationAcknowledge:
        return EA11Registration::kUplink;
    case kA11RegistrationReply:
    case kA11RegistrationUpdate:
        return EA11Registration::kDownlink;
    default:
        return EA11Registration::kNone;
    }
}

// The request method code (host's schema) and response status of an accepted push-to-talk set-up.
constexpr std::uint32_t kSipMethodPttSetup = 3;
constexpr std::uint32_t kSipStatusOk = 200;
