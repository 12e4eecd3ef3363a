/*
 * Keeps a live record per tunnel key, fed by A11 registration messages and GRE packets alike, and
 * writes it once the tunnel has left the live table. OnMessage picks the key, Touch finds or
 * starts the record, and the message is then counted in it. m_mapKeys leads from a key to its live
 * record, with m_lastKey and m_lastId as a shortcut, and Leaving keeps both in step when a record
 * goes. EndInput sends out what remains.
 */
#include "CTunnelReport.h"

#include <algorithm>

#include "CMessageView.h"
#include "PacketDataCodes.h"
#include "ReportFields.h"

namespace {

// Lifetimes kept per tunnel: a session re-registers with the few its PDSN grants.
constexpr std::size_t kMaxLifetimes = 8;

} // namespace

// An uplink packet has the PCF as source and the PDSN as destination, a downlink one the other way
// round. Each end is filled separately and keeps the first address seen, so a later packet with
// other addresses changes nothing.
void CTunnelReport::NoteEnds(CTunnel& tunnel, const std::optional<std::uint32_t>& source,
                             const std::optional<std::uint32_t>& dest, bool fromPcf)
{
    const std::optional<std::uint32_t>& pcf = fromPcf ? source : dest;
    const std::optional<std::uint32_t>& pdsn = fromPcf ? dest : source;
    if (pcf && !tunnel.m_pcf)
        tunnel.m_pcf = Ipv4Text(*pcf);
    if (pdsn && !tunnel.m_pdsn)
        tunnel.m_pdsn = Ipv4Text(*pdsn);
}

CTunnelReport::CTunnelReport(IReportSink& sink, const CReportSettings& settings, CReportCounts& counts)
    : m_sink(sink), m_settings(settings), m_counts(counts), m_live(settings.m_maxTunnels, settings.m_maxQueued)
{
}

// Finds the key's live record or starts one, then notes this message as its latest. A key whose
// earlier record has left starts a new record and counts in m_tunnels again.
CTunnelReport::CTunnel* CTunnelReport::Touch(std::uint32_t key, const CMessagePlace& place, bool complete)
{
    // Packets come in runs of one tunnel: the last one's ID is at hand.
    CRecordTable<CTunnel>::TId id = m_lastId != 0 && m_lastKey == key ? m_lastId : 0;
    if (id == 0) {
        const auto found = m_mapKeys.find(key);
        id = found != m_mapKeys.end() ? found->second : 0;
    }
    if (id == 0) {
        CTunnel tunnel;
        tunnel.m_order = CRecordOrder::Of(place);
        tunnel.m_pFile = place.m_pFile;
        tunnel.m_key = key;
        tunnel.m_firstTs = place.m_time;
        tunnel.m_firstFrame = place.m_frame;
        // A tunnel that leaves to make room goes through Close within this call, which can change
        // m_mapKeys and m_lastId; both are set for the new record afterwards.
        id = m_live.Table().Add(std::move(tunnel), place.m_time,
                                [this](CTunnel&& leaving, EClose reason) { Close(std::move(leaving), reason); });
        m_mapKeys[key] = id;
        ++m_counts.m_tunnels;
    }
    CTunnel* tunnel = m_live.Table().Touch(id, place.m_time, complete);
    m_lastKey = key;
    m_lastId = id;
    // A message without a time moves m_lastFrame on but leaves m_lastTs as it was.
    if (place.m_time)
        tunnel->m_lastTs = place.m_time;
    tunnel->m_lastFrame = place.m_frame;
    return tunnel;
}

CTunnelMessage CTunnelReport::OnMessage(const CMessageView& view, const CMessagePlace& place)
{
    const std::optional<std::uint8_t> type = view.Get<std::uint8_t>(EReportAttribute::kA11MessageType);
    const std::optional<std::uint32_t> psi = view.Get<std::uint32_t>(EReportAttribute::kA11Psi);
    // Registration messages are keyed by their PSI and never reach the packet counts. Any other
    // message needs a GRE key, or it belongs to no tunnel and an empty result goes back.
    if (psi && type && ClassifyA11Message(*type) != EA11Registration::kNone) {
        CTunnel* tunnel = Touch(*psi, place, false);
        OnRegistration(*tunnel, view, *type, place);
        return {psi, std::nullopt};
    }
    const std::optional<std::uint32_t> key = view.Get<std::uint32_t>(EReportAttribute::kGreKey);
    if (!key)
        return {};
    CTunnel& tunnel = *Touch(*key, place, false);
    const std::optional<std::uint8_t> direction = view.Get<std::uint8_t>(EReportAttribute::kIpDir);
    // A packet with no length is still counted, with length 0.
    const CPacketCount packet{ReportDirection(direction),
                              view.Get<std::int16_t>(EReportAttribute::kIndication).value_or(kIndicationNone),
                              view.Get<std::uint16_t>(EReportAttribute::kIpLength).value_or(0)};
    tunnel.m_counts.Add(packet);
    // The mobile sends the uplink packets, so the first uplink source address seen is taken as its
    // own and kept.
    if (direction == kDirectionUplink && !tunnel.m_mobileIp)
        if (const std::optional<std::uint32_t> source = view.Get<std::uint32_t>(EReportAttribute::kIpSourceAddress))
            tunnel.m_mobileIp = Ipv4Text(*source);
    // A tunnel whose registration was not seen still has its ends: the PCF sends the uplink.
    if ((!tunnel.m_pcf || !tunnel.m_pdsn) && (direction == kDirectionUplink || direction == kDirectionDownlink)) {
        NoteEnds(tunnel, view.Get<std::uint32_t>(EReportAttribute::kNwSourceAddress),
                 view.Get<std::uint32_t>(EReportAttribute::kNwDestAddress), direction == kDirectionUplink);
    }
    return {key, packet};
}

void CTunnelReport::OnRegistration(CTunnel& tunnel, const CMessageView& view, std::uint8_t type,
                                   const CMessagePlace& place)
{
    const bool towardsPdsn = ClassifyA11Message(type) == EA11Registration::kTowardsPdsn;
    // The PCF sends towards the PDSN: the uplink source of a request, the destination of a reply.
    const std::optional<std::uint32_t> source = view.Get<std::uint32_t>(
        towardsPdsn ? EReportAttribute::kIpSourceAddressUl : EReportAttribute::kIpSourceAddressDl);
    const std::optional<std::uint32_t> dest =
        view.Get<std::uint32_t>(towardsPdsn ? EReportAttribute::kIpDestAddressUl : EReportAttribute::kIpDestAddressDl);
    NoteEnds(tunnel, source, dest, towardsPdsn);
    if (!tunnel.m_subscriber)
        if (const std::optional<std::string_view> subscriber = view.Text(EReportAttribute::kA11Subscriber))
            tunnel.m_subscriber = std::string(*subscriber);
    const std::optional<std::uint16_t> lifetime = view.Get<std::uint16_t>(EReportAttribute::kA11Lifetime);
    // Lifetimes 1800, 1800, 0 are kept as 1800, 0; once kMaxLifetimes values are held, a new one
    // is dropped.
    if (lifetime && tunnel.m_vecLifetimes.size() < kMaxLifetimes &&
        std::find(tunnel.m_vecLifetimes.begin(), tunnel.m_vecLifetimes.end(), *lifetime) == tunnel.m_vecLifetimes.end())
        tunnel.m_vecLifetimes.push_back(*lifetime);
    switch (type) {
    case kA11RegistrationRequest:
        ++tunnel.m_requests;
        // A request with lifetime 0 ends the session.
        if (lifetime == 0 && !tunnel.m_deregisteredTs) {
            // The first such request fixes the time. An absent lifetime is an empty optional,
            // which does not equal 0 and so ends nothing.
            tunnel.m_deregisteredTs = place.m_time;
            // OnMessage touched this tunnel just before with `complete` false; this second touch
            // passes true. The key is therefore already in m_mapKeys, and the index adds no entry.
            m_live.Table().Touch(m_mapKeys[tunnel.m_key], place.m_time, true);
        }
        break;
    case kA11RegistrationReply:
        ++tunnel.m_replies;
        if (const std::optional<std::uint8_t> code = view.Get<std::uint8_t>(EReportAttribute::kA11ReplyCode))
            ++tunnel.m_mapReplyCodes[*code];
        break;
    case kA11RegistrationUpdate:
        ++tunnel.m_updates;
        break;
    case kA11RegistrationAcknowledge:
        ++tunnel.m_acks;
        break;
    default:
        break;
    }
}

// Does nothing when the key has no live tunnel. Find's result is used unchecked, which relies on
// Leaving erasing the entry of a record that goes.
void CTunnelReport::CountDialogue(std::uint32_t key)
{
    if (const auto found = m_mapKeys.find(key); found != m_mapKeys.end())
        ++m_live.Table().Find(found->second)->m_dialogues;
}

void CTunnelReport::CountTask(std::uint32_t key)
{
    if (const auto found = m_mapKeys.find(key); found != m_mapKeys.end())
        ++m_live.Table().Find(found->second)->m_tasks;
}

void CTunnelReport::ExpireDue(const TReportTime& now)
{
    // Tunnels that leave pass through Close into the queue; the second callback writes a record
    // when m_live hands it over.
    m_live.Expire(
        now, m_settings.m_idleMicroseconds,
        [this](CTunnel&& leaving, EClose reason) { Close(std::move(leaving), reason); },
        [this](const CTunnel& tunnel) { Write(tunnel); });
}

void CTunnelReport::EndInput()
{
    // Here m_live calls Leaving itself and takes the closing times from it, so Close and its
    // queueing are not used.
    m_counts.m_writtenEarly += m_live.EndInput([this](CTunnel& leaving) { return Leaving(leaving, EClose::kEnd); },
                                               [this](const CTunnel& tunnel) { Write(tunnel); });
}

CClosingTimes CTunnelReport::Leaving(const CTunnel& tunnel, EClose reason)
{
    if (reason == EClose::kGaveWay)
        ++m_counts.m_tunnelsGaveWay;
    const auto found = m_mapKeys.find(tunnel.m_key);
    // The entry goes only when its ID finds no record, so a live record under the same key keeps
    // its entry.
    if (found != m_mapKeys.end() && m_live.Table().Find(found->second) == nullptr)
        m_mapKeys.erase(found);
    // Otherwise Touch would take the shortcut to an ID that has left the table.
    if (m_lastKey == tunnel.m_key)
        m_lastId = 0;
    return {tunnel.m_deregisteredTs, tunnel.m_lastTs};
}

void CTunnelReport::Close(CTunnel&& tunnel, EClose reason)
{
    // Leaving has to read the key and times before the tunnel is moved into the queue.
    const CClosingTimes times = Leaving(tunnel, reason);
    m_counts.m_writtenEarly += m_live.Queue(std::move(tunnel), reason, times, m_settings.m_idleMicroseconds,
                                            [this](const CTunnel& early) { Write(early); });
}

void CTunnelReport::Write(const CTunnel& tunnel)
{
    WriteRecord(m_sink, EReportFile::kTunnels, [&tunnel](auto& fields) { TunnelFields(fields, tunnel); });
}

template <typename Fields> void CTunnelReport::TunnelFields(Fields& fields, const CTunnel& tunnel)
{
    PlaceFields(fields, tunnel.m_order.m_ts, tunnel.m_pFile, tunnel.m_firstFrame);
    fields.Integer("key", tunnel.m_key);
    WordOrNull(fields, "pcf", tunnel.m_pcf);
    WordOrNull(fields, "pdsn", tunnel.m_pdsn);
    WordOrNull(fields, "subscriber", tunnel.m_subscriber);
    WordOrNull(fields, "mobile_ip", tunnel.m_mobileIp);
    fields.Time("first_ts", tunnel.m_firstTs);
    fields.Time("last_ts", tunnel.m_lastTs);
    fields.Integer("first_frame", static_cast<std::int64_t>(tunnel.m_firstFrame));
    fields.Integer("last_frame", static_cast<std::int64_t>(tunnel.m_lastFrame));
    fields.Integer("requests", static_cast<std::int64_t>(tunnel.m_requests));
    fields.Integer("replies", static_cast<std::int64_t>(tunnel.m_replies));
    fields.Integer("updates", static_cast<std::int64_t>(tunnel.m_updates));
    fields.Integer("acks", static_cast<std::int64_t>(tunnel.m_acks));
    fields.IntegerCounts("reply_codes", tunnel.m_mapReplyCodes);
    fields.Integers("lifetimes", tunnel.m_vecLifetimes);
    fields.Time("deregistered_ts", tunnel.m_deregisteredTs);
    const char* state = "unregistered";
    // The tests run from the latest stage to the earliest, so a deregistration outweighs replies
    // and a reply outweighs requests. With 2 requests and 1 reply the state is registered, with 2
    // requests alone requested, and with packets alone unregistered.
    if (tunnel.m_deregisteredTs)
        state = "deregistered";
    else if (tunnel.m_replies > 0)
        state = "registered";
    else if (tunnel.m_requests > 0)
        state = "requested";
    fields.Word("state", state);
    tunnel.m_counts.Write(fields);
    fields.Integer("dialogues", static_cast<std::int64_t>(tunnel.m_dialogues));
    fields.Integer("tasks", static_cast<std::int64_t>(tunnel.m_tasks));
}
