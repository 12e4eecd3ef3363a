// Direction resolution: learns the tunnel ends of every A11 session from its
// registration messages and tells a packet's direction from its network
// addresses.
#include "CListenerPTTSessionTracker.h"
#include "PttDataAccess.h"

namespace {

// The sending and receiving end of a session's uplink traffic.
struct CTunnelEnds {
    std::int64_t m_uplinkSource;
    std::int64_t m_uplinkDest;
};

// Only positive addresses are learned; a lookup's -1 for an unknown key fails the same test.
bool IsAddress(std::int64_t address) { return address > 0; }

// The direction-specific address, or the unsuffixed one when the specific one is absent (not when it is zero).
std::optional<std::int64_t> ReadAddress(IQelDataState& state, EPttAttribute specific, EPttAttribute fallback)
{
    const std::optional<std::int64_t> address = ReadAs<std::int64_t>(state, specific);
    return address ? address : ReadAs<std::int64_t>(state, fallback);
}

// The ends a registration message carries; nothing for any other message type or when an address is missing.
std::optional<CTunnelEnds> ReadRegistrationEnds(IQelDataState& state)
{
    const std::optional<std::uint8_t> type = ReadAs<std::uint8_t>(state, kPttA11MessageType);
    if (!type)
        return std::nullopt;
    const EA11Registration registration = ClassifyA11Message(*type);
    if (registration == EA11Registration::kNone)
        return std::nullopt;
    const bool uplink = registration == EA11Registration::kTowardsPdsn;
    const std::optional<std::int64_t> source =
        ReadAddress(state, uplink ? kPttGprsIpSourceAddressUl : kPttGprsIpSourceAddressDl, kPttGprsIpSourceAddress);
    if (!source)
        return std::nullopt;
    const std::optional<std::int64_t> dest =
        ReadAddress(state, uplink ? kPttGprsIpDestAddressUl : kPttGprsIpDestAddressDl, kPttGprsIpDestAddress);
    if (!dest)
        return std::nullopt;
    // A downlink message runs from the uplink destination back to the uplink source.
    return uplink ? CTunnelEnds{*source, *dest} : CTunnelEnds{*dest, *source};
}

std::uint8_t ClassifyPacket(IQelDataState& state, const CTunnelEnds& ends)
{
    if (!IsAddress(ends.m_uplinkSource) || !IsAddress(ends.m_uplinkDest))
        return kDirectionUndetermined;
    const std::optional<std::uint32_t> nwSource = ReadAs<std::uint32_t>(state, kPttNwSourceAddress);
    if (!nwSource)
        return kDirectionUndetermined;
    const std::optional<std::uint32_t> nwDest = ReadAs<std::uint32_t>(state, kPttNwDestAddress);
    if (!nwDest)
        return kDirectionUndetermined;
    // Widened with a zero high half: a learned address beyond 32 bits never matches.
    const std::int64_t source = *nwSource;
    const std::int64_t dest = *nwDest;
    // Retracing the uplink in reverse wins, also when both ends are the same address.
    if (source == ends.m_uplinkDest && dest == ends.m_uplinkSource)
        return kDirectionDownlink;
    if (source == ends.m_uplinkSource && dest == ends.m_uplinkDest)
        return kDirectionUplink;
    return kDirectionUndetermined;
}

} // namespace

std::uint8_t CListenerPTTSessionTracker::ResolveDirection(IQelDataState* state)
{
    CTunnelEnds ends{};
    // A message with a PSI is a registration of that session and is never looked up by its GRE key.
    const std::optional<std::uint32_t> psi = ReadAs<std::uint32_t>(*state, kPttA11Psi);
    if (psi) {
        const std::optional<CTunnelEnds> carried = ReadRegistrationEnds(*state);
        if (!carried)
            return kDirectionUndetermined;
        ends = *carried;
        LearnTunnelEnds(*psi, ends.m_uplinkSource, ends.m_uplinkDest);
    } else {
        const std::optional<std::uint32_t> greKey = ReadAs<std::uint32_t>(*state, kPttGreKey);
        if (!greKey)
            return kDirectionUndetermined;
        ends = CTunnelEnds{LookupUplinkSourceAddress(*greKey), LookupUplinkDestAddress(*greKey)};
    }
    return ClassifyPacket(*state, ends);
}

void CListenerPTTSessionTracker::LearnTunnelEnds(std::uint32_t key, std::int64_t uplinkSource, std::int64_t uplinkDest)
{
    // Each end is kept on its own, so a session may be known by one end only.
    if (IsAddress(uplinkSource))
        m_mapUplinkSourceAddress.insert_or_assign(key, uplinkSource);
    if (IsAddress(uplinkDest))
        m_mapUplinkDestAddress.insert_or_assign(key, uplinkDest);
}
