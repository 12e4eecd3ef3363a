// Message handling: picks out UDP packets and A11 registration messages,
// records the application-protocol indication, direction and application port,
// then hands the message on to SIP session identification.
#include "CListenerPTTSessionTracker.h"
#include "PttDataAccess.h"

namespace {

bool IsA11Registration(IQelDataState& state)
{
    const std::optional<std::uint8_t> type = ReadAs<std::uint8_t>(state, kPttA11MessageType);
    return type && ClassifyA11Message(*type) != EA11Registration::kNone;
}

bool IsFollowedIndication(std::int16_t indication)
{
    return indication == kIndicationSip || indication == kIndicationPttSignalling || indication == kIndicationMedia;
}

// False when a port is absent, which ends handling of the message.
bool RecordApplicationPort(IQelDataState& state, std::uint8_t direction)
{
    // Both ports are needed before either is recorded.
    const std::optional<std::uint16_t> sourcePort = ReadAs<std::uint16_t>(state, kPttGprsUdpSourcePort);
    if (!sourcePort)
        return false;
    const std::optional<std::uint16_t> destPort = ReadAs<std::uint16_t>(state, kPttGprsUdpDestinationPort);
    if (!destPort)
        return false;
    // The application's port is the one at the network end: the source of downlink traffic, the destination of uplink.
    if (direction == kDirectionDownlink)
        WriteU16(state, kPttInternetApplication, *sourcePort);
    else if (direction == kDirectionUplink)
        WriteU16(state, kPttInternetApplication, *destPort);
    return true;
}

} // namespace

void CListenerPTTSessionTracker::OnMessage(IQelDataState* state)
{
    const std::optional<std::int32_t> protocol = ReadAs<std::int32_t>(*state, kPttGprsIpProtocol);
    if (!protocol)
        return;
    const bool registration = IsA11Registration(*state);
    if (*protocol != kIpProtocolUdp && !registration)
        return;
    // Registration messages go on without an indication; their own is not recorded here.
    const std::optional<std::int16_t> indication = ReadAs<std::int16_t>(*state, kPttInternetProtIndication);
    if (!registration) {
        if (!indication)
            return;
        WriteI16(*state, kPttApplayServSessProt, *indication);
        if (!IsFollowedIndication(*indication))
            return;
    }

    // Resolved for every message that gets here: registrations teach the tables even when a direction is present.
    const std::uint8_t resolved = ResolveDirection(state);
    // A direction the message already carries wins and is kept as it is.
    std::optional<std::uint8_t> direction = ReadAs<std::uint8_t>(*state, kPttIpDir);
    if (!direction && (resolved == kDirectionDownlink || resolved == kDirectionUplink)) {
        WriteU8(*state, kPttIpDir, resolved);
        direction = resolved;
    }
    if (direction && !RecordApplicationPort(*state, *direction))
        return;
    TrackSipSession(state);
}
