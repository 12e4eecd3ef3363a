#include "CSelection.h"

#include <algorithm>
#include <cstring>

#include "CDataState.h"
#include "CFrameFilter.h"
#include "CLearntCalls.h"
#include "DecodeAttributes.h"
#include "PacketDataCodes.h"
#include "QelRetValAccess.h"
#include "SelectionValues.h"
#include "StateRead.h"

namespace {

// The tracker's attributes, by their schema names.
constexpr const char* kSipSessionIdName = "ATTR_ID_SIP_SESSION_ID";
constexpr const char* kApplicationSessionIdName = "ATTR_ID_APPLAY_SERV_SESS_ID";
constexpr const char* kTaskIdName = "ATTR_ID_CDMA_PTT_NEW_TASK_SESSION_ID";
constexpr const char* kDirectionName = "ATTR_ID_IP_DIR";

template <typename T> bool Contains(const std::vector<T>& values, const T& value)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

template <typename T> bool ReadIn(const CDataState& state, std::int32_t id, const std::vector<T>& values)
{
    T value{};
    return ReadPresent(state, id, value) && Contains(values, value);
}

bool CallIdIn(const CDataState& state, std::int32_t id, const std::vector<std::string>& calls)
{
    const QelRetVal* record = state.Find(id, 0);
    if (record == nullptr || !record->IsPresent())
        return false;
    const char* text = QelRetValAccess::TextPointer(*record);
    const std::string_view callId(text != nullptr ? text : "", QelRetValAccess::TextLength(*record));
    return std::any_of(calls.begin(), calls.end(), [&](const std::string& call) { return call == callId; });
}

} // namespace

bool CSelection::Add(ESelectionKind kind, std::string_view text, std::string& error)
{
    std::int64_t id = 0;
    std::uint32_t number = 0;
    CCaptureTime time;
    bool read = true;
    switch (kind) {
    case ESelectionKind::kCall:
        read = !text.empty();
        error = "an empty Call-ID matches no message";
        if (read)
            m_vecCalls.emplace_back(text);
        break;
    case ESelectionKind::kSession:
    case ESelectionKind::kTask:
        read = ReadDecimalId(text, id);
        error = "expected a decimal 64-bit ID";
        if (read)
            (kind == ESelectionKind::kSession ? m_vecSessions : m_vecTasks).push_back(id);
        break;
    case ESelectionKind::kTunnel:
        read = ReadTunnelKey(text, number);
        error = "expected a 32-bit key, decimal or hexadecimal with 0x";
        if (read)
            m_vecTunnels.push_back(number);
        break;
    case ESelectionKind::kPcf:
    case ESelectionKind::kPdsn:
        read = ReadIpv4Address(text, number);
        error = "expected an IPv4 address a.b.c.d";
        if (read)
            (kind == ESelectionKind::kPcf ? m_vecPcfs : m_vecPdsns).push_back(number);
        break;
    case ESelectionKind::kFrom:
    case ESelectionKind::kUntil:
        read = ReadSelectionTime(text, time);
        error = "expected seconds since the epoch (1700000000.5) or an ISO 8601 date-time (2023-11-14T22:13:20Z)";
        if (read)
            (kind == ESelectionKind::kFrom ? m_vecFrom : m_vecUntil).push_back(time);
        break;
    case ESelectionKind::kState:
        read = !text.empty();
        error = "an empty state matches no dialogue";
        if (read)
            m_vecStates.emplace_back(text);
        break;
    case ESelectionKind::kFilter:
        read = CFrameFilter::Check(std::string(text), error);
        if (read)
            m_vecFilters.emplace_back(text);
        break;
    case ESelectionKind::kCount:
        read = false;
        break;
    }
    if (!read)
        return false;
    error.clear();
    m_given[static_cast<std::size_t>(kind)] = true;
    return true;
}

bool CSelection::Empty() const
{
    return std::none_of(std::begin(m_given), std::end(m_given), [](bool given) { return given; });
}

void CSelection::ResolveIds(IQelSchemaAccessor2& schema)
{
    const CDecodeAttributeIds decoded(schema);
    m_ids.m_callId = decoded[EDecodeAttribute::kSipCallId];
    m_ids.m_a11Key = decoded[EDecodeAttribute::kA11Psi];
    m_ids.m_greKey = decoded[EDecodeAttribute::kGreKey];
    m_ids.m_nwSource = decoded[EDecodeAttribute::kNwSourceAddress];
    m_ids.m_nwDest = decoded[EDecodeAttribute::kNwDestAddress];
    m_ids.m_sourceUl = decoded[EDecodeAttribute::kIpSourceAddressUl];
    m_ids.m_destUl = decoded[EDecodeAttribute::kIpDestAddressUl];
    m_ids.m_sourceDl = decoded[EDecodeAttribute::kIpSourceAddressDl];
    m_ids.m_destDl = decoded[EDecodeAttribute::kIpDestAddressDl];
    m_ids.m_sipSessionId = schema.GetAttributeId(kSipSessionIdName);
    m_ids.m_applicationSessionId = schema.GetAttributeId(kApplicationSessionIdName);
    m_ids.m_taskId = schema.GetAttributeId(kTaskIdName);
    m_ids.m_direction = schema.GetAttributeId(kDirectionName);
}

void CSelection::TunnelEnds(const CDataState& state, std::uint32_t& pcf, std::uint32_t& pdsn) const
{
    pcf = 0;
    pdsn = 0;
    // A registration names its ends by its own direction: towards the PDSN from the PCF, or back.
    if (ReadPresent(state, m_ids.m_sourceUl, pcf) && ReadPresent(state, m_ids.m_destUl, pdsn))
        return;
    if (ReadPresent(state, m_ids.m_sourceDl, pdsn) && ReadPresent(state, m_ids.m_destDl, pcf))
        return;
    pcf = 0;
    pdsn = 0;
    // Tunnel traffic, by the direction the tracker resolved: uplink runs from the PCF to the PDSN.
    std::uint8_t direction = 0;
    if (!ReadPresent(state, m_ids.m_direction, direction) ||
        (direction != kDirectionUplink && direction != kDirectionDownlink))
        return;
    std::uint32_t source = 0;
    std::uint32_t dest = 0;
    if (!ReadPresent(state, m_ids.m_nwSource, source) || !ReadPresent(state, m_ids.m_nwDest, dest))
        return;
    pcf = direction == kDirectionUplink ? source : dest;
    pdsn = direction == kDirectionUplink ? dest : source;
}

CSelection CSelection::FirstPass() const
{
    CSelection first = *this;
    first.m_given[static_cast<std::size_t>(ESelectionKind::kState)] = false;
    first.m_vecStates.clear();
    first.m_bWithTunnel = false;
    first.m_pLearnt = nullptr;
    return first;
}

bool CSelection::Picks(const CDataState& state, std::uint64_t number, const CCaptureTime* time, bool filterPassed) const
{
    return PicksByKinds(state, number, time, filterPassed) || InSelectedTunnel(state, time);
}

bool CSelection::InSelectedTunnel(const CDataState& state, const CCaptureTime* time) const
{
    if (!m_bWithTunnel || m_pLearnt == nullptr)
        return false;
    std::uint32_t key = 0;
    // Every A11 message of the tunnel: its registrations, their updates and its deregistration.
    if (ReadPresent(state, m_ids.m_a11Key, key))
        return m_pLearnt->HoldsTunnel(key);
    return time != nullptr && time->m_bKnown && ReadPresent(state, m_ids.m_greKey, key) &&
           m_pLearnt->InSpan(key, *time);
}

bool CSelection::PicksByKinds(const CDataState& state, std::uint64_t number, const CCaptureTime* time,
                              bool filterPassed) const
{
    if (Has(ESelectionKind::kState) && (m_pLearnt == nullptr || !m_pLearnt->HoldsMessage(number)))
        return false;
    if (Has(ESelectionKind::kCall) && !CallIdIn(state, m_ids.m_callId, m_vecCalls))
        return false;
    if (Has(ESelectionKind::kSession) && !ReadIn(state, m_ids.m_sipSessionId, m_vecSessions) &&
        !ReadIn(state, m_ids.m_applicationSessionId, m_vecSessions))
        return false;
    if (Has(ESelectionKind::kTask) && !ReadIn(state, m_ids.m_taskId, m_vecTasks))
        return false;
    if (Has(ESelectionKind::kTunnel) && !ReadIn(state, m_ids.m_a11Key, m_vecTunnels) &&
        !ReadIn(state, m_ids.m_greKey, m_vecTunnels))
        return false;
    if (Has(ESelectionKind::kPcf) || Has(ESelectionKind::kPdsn)) {
        std::uint32_t pcf = 0;
        std::uint32_t pdsn = 0;
        TunnelEnds(state, pcf, pdsn);
        if (Has(ESelectionKind::kPcf) && (pcf == 0 || !Contains(m_vecPcfs, pcf)))
            return false;
        if (Has(ESelectionKind::kPdsn) && (pdsn == 0 || !Contains(m_vecPdsns, pdsn)))
            return false;
    }
    const auto known = time != nullptr && time->m_bKnown;
    if (Has(ESelectionKind::kFrom) &&
        (!known || std::none_of(m_vecFrom.begin(), m_vecFrom.end(),
                                [&](const CCaptureTime& from) { return !CaptureTimeBefore(*time, from); })))
        return false;
    if (Has(ESelectionKind::kUntil) &&
        (!known || std::none_of(m_vecUntil.begin(), m_vecUntil.end(),
                                [&](const CCaptureTime& until) { return !CaptureTimeBefore(until, *time); })))
        return false;
    return !Has(ESelectionKind::kFilter) || filterPassed;
}
