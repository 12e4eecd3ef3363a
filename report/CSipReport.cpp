/*
 * Turns the SIP messages of a run into dialogue, message and task records. A message with a
 * Call-ID is given a key, which leads with its session ID to a live dialogue or starts one; the
 * dialogue then takes it in before the message's own record is written. Two maps, by session and
 * by key, hold the table IDs of dialogues. A dialogue leaves the table when it expires, gives way
 * or the input ends, and its record is written from the state it had gathered. Message and task
 * records may be held for spelling elsewhere; dialogue records go straight to the sink.
 */
#include "CSipReport.h"

#include <algorithm>
#include <cstring>

#include "CHeldRecords.h"
#include "CMessageView.h"
#include "CTunnelReport.h"
#include "PacketDataCodes.h"
#include "ReportFields.h"

namespace {

// Below 200 a response is provisional, 200 to 299 is success, and everything from 300 up counts as
// failure: 180 leaves an INVITE in setup, 299 answers it, 302 rejects it.
constexpr std::uint32_t kFirstFinalStatus = 200;
constexpr std::uint32_t kFirstFailureStatus = 300;
constexpr std::uint32_t kRequestTerminated = 487; // the answer to an INVITE that was cancelled

bool IsSuccess(std::uint32_t status) { return status >= kFirstFinalStatus && status < kFirstFailureStatus; }

// Requests that open a dialogue or a standalone transaction; any other first message is mid-way.
bool OpensDialogue(std::uint32_t method)
{
    switch (method) {
    case kSipMethodInvite:
    case kSipMethodRegister:
    case kSipMethodOptions:
    case kSipMethodSubscribe:
    case kSipMethodMessage:
    case kSipMethodPublish:
    case kSipMethodRefer:
        return true;
    // With BYE, ACK or CANCEL as the first message seen, Update marks the dialogue as having an
    // unknown start.
    default:
        return false;
    }
}

// Keeps two cases apart: empty when the message gave no method, "OTHER" when it gave one that has
// no name.
std::string_view MethodText(const std::optional<std::uint32_t>& method)
{
    if (!method)
        return {};
    const std::string_view name = SipMethodName(*method);
    return name.empty() ? std::string_view("OTHER") : name;
}

// An endpoint as it goes into a dialogue's key: its address and port bytes, absent ones as a mark.
constexpr std::size_t kEndpointKeyBytes = 1 + sizeof(std::uint32_t) + 1 + sizeof(std::uint16_t);

// Writes at most 1 + 4 + 1 + 2 = 8 bytes and returns the place just after them, for the next part
// to follow on. The caller provides the room; no terminator is added.
char* WriteEndpointKey(char* at, const CMessageView::CEndpoint& endpoint)
{
    *at++ = '\n';
    if (endpoint.m_address) {
        std::memcpy(at, &*endpoint.m_address, sizeof *endpoint.m_address);
        at += sizeof *endpoint.m_address;
    }
    *at++ = endpoint.m_port ? ':' : '-';
    if (endpoint.m_port) {
        std::memcpy(at, &*endpoint.m_port, sizeof *endpoint.m_port);
        at += sizeof *endpoint.m_port;
    }
    return at;
}

// An absent protocol equals neither value and so gives "ip". No name may be longer than three
// characters, the room OnMessage leaves for it in the key's tail.
const char* TransportOf(const std::optional<std::uint8_t>& protocol)
{
    if (protocol == kIpProtocolTcp)
        return "tcp";
    return protocol == kIpProtocolUdp ? "udp" : "ip";
}

// Keeps the first time seen, so a repeated message does not move it. A message without a time
// leaves `kept` empty for a later one to fill.
void Since(TReportTime& kept, const TReportTime& now)
{
    if (!kept)
        kept = now;
}

std::optional<std::int64_t> Span(const TReportTime& from, const TReportTime& to)
{
    if (!from || !to)
        return std::nullopt;
    return *to - *from;
}

// The SIP session ID wins; the application's is used only when there is none.
std::optional<std::int64_t> SessionIdOf(const CMessageView& view)
{
    const std::optional<std::int64_t> sip = view.Get<std::int64_t>(EReportAttribute::kSipSessionId);
    return sip ? sip : view.Get<std::int64_t>(EReportAttribute::kApplicationSessionId);
}

} // namespace

// An unknown start hides whatever state was reached: a dialogue first seen at its BYE becomes
// kCompleted on the 200, yet is written as kUnknownStart. For kSetup the result depends on
// m_closedBy, which Leaving must have set by then.
EWrittenState WrittenStateOf(const CSipReport::CDialogue& dialogue)
{
    if (dialogue.m_bUnknownStart)
        return EWrittenState::kUnknownStart;
    switch (dialogue.m_state) {
    case EDialogueState::kSetup:
        // Given up on for lack of an answer, rather than cut off by the end of the input.
        return dialogue.m_closedBy == EClose::kIdle || dialogue.m_closedBy == EClose::kGaveWay
                   ? EWrittenState::kUnanswered
                   : EWrittenState::kSetup;
    case EDialogueState::kInCall:
        return EWrittenState::kInCall;
    case EDialogueState::kCompleted:
        return EWrittenState::kCompleted;
    case EDialogueState::kRejected:
        return EWrittenState::kRejected;
    case EDialogueState::kCancelled:
        return EWrittenState::kCancelled;
    }
    return EWrittenState::kSetup;
}

const char* DialogueStateName(const CSipReport::CDialogue& dialogue)
{
    return WrittenStateName(WrittenStateOf(dialogue));
}

// From the first message to the first successful answer to the INVITE: a start at 1,000,000 and a
// 200 at 3,500,000 give 2,500,000. With an unknown start the first message is not the opening
// request, so there is nothing to measure from.
std::optional<std::int64_t> SetupMicroseconds(const CSipReport::CDialogue& dialogue)
{
    if (dialogue.m_bUnknownStart)
        return std::nullopt;
    return Span(dialogue.m_startTs, dialogue.m_answerTs);
}

// Runs from the answer to the first BYE, or to the last message seen when no BYE came. A dialogue
// never answered has none; one first seen at the INVITE's 200 does have one, though its setup time
// is null.
std::optional<std::int64_t> DurationMicroseconds(const CSipReport::CDialogue& dialogue)
{
    return Span(dialogue.m_answerTs, dialogue.m_byeTs ? dialogue.m_byeTs : dialogue.m_lastTs);
}

CSipReport::CSipReport(IReportSink& sink, const CReportSettings& settings, CReportCounts& counts,
                       CTunnelReport& tunnels)
    : m_sink(sink), m_settings(settings), m_counts(counts), m_tunnels(tunnels),
      m_live(settings.m_maxDialogues, settings.m_maxQueued)
{
}

// Messages without a Call-ID are passed over. For the others the order matters: the dialogue is
// found, brought up to date, and only then do the message and task records go out, so that whoever
// listens to message records sees the dialogue with this message already in it.
void CSipReport::OnMessage(const CMessageView& view, const CMessagePlace& place,
                           const std::optional<std::uint32_t>& tunnel)
{
    const std::optional<std::string_view> callId = view.Text(EReportAttribute::kSipCallId);
    if (!callId)
        return;
    const char* transport = TransportOf(view.Get<std::uint8_t>(EReportAttribute::kIpProtocol));
    const CMessageView::CEndpoint src =
        view.Endpoint(EReportAttribute::kIpSourceAddress, EReportAttribute::kUdpSourcePort);
    const CMessageView::CEndpoint dst = view.Endpoint(EReportAttribute::kIpDestAddress, EReportAttribute::kUdpDestPort);
    // Both ways of the connection give one key: the Call-ID, the transport, then the lower end first.
    char tail[1 + 3 + 2 * kEndpointKeyBytes];
    // The longest tail is 1 + 3 + 8 + 8 = 20 bytes: "tcp" or "udp" with both addresses and both
    // ports present.
    char* at = tail;
    *at++ = '\n';
    const std::size_t transportLength = std::strlen(transport);
    std::memcpy(at, transport, transportLength);
    at = WriteEndpointKey(at + transportLength, std::min(src, dst));
    at = WriteEndpointKey(at, std::max(src, dst));
    // FindOrStart reads the key from this member rather than as a parameter, so it has to be
    // complete before that call.
    m_strKey.assign(callId->data(), callId->size());
    // Appended by length, since the raw address and port bytes may include zeros.
    m_strKey.append(tail, static_cast<std::size_t>(at - tail));
    const CSipRead read{view.Get<std::uint32_t>(EReportAttribute::kSipMethod),
                        view.Get<std::uint32_t>(EReportAttribute::kSipStatusCode),
                        view.Get<std::uint32_t>(EReportAttribute::kSipCSeq),
                        view.Get<std::uint8_t>(EReportAttribute::kIpDir),
                        SessionIdOf(view),
                        view.Get<std::int64_t>(EReportAttribute::kNewTaskId)};
    // Only a request can begin a new dialogue after one has ended. An ACK merely confirms a final
    // response, so it stays with the dialogue it finds.
    const bool startsAnew = !read.m_status && read.m_method && *read.m_method != kSipMethodAck;
    bool created = false;
    const TId id = FindOrStart(read, place, startsAnew, created);
    CDialogue& dialogue = *m_live.Table().Find(id);
    if (created) {
        // Set once, from the first message: source and destination are that message's ends, and
        // the tunnel stays the same even if later messages come through another. An end without an
        // address is left null, whether or not it has a port.
        dialogue.m_callId = std::string(*callId);
        dialogue.m_transport = transport;
        dialogue.m_tunnel = tunnel;
        char text[kEndpointTextBytes];
        if (src.m_address)
            dialogue.m_src = std::string(EndpointText(src, text));
        if (dst.m_address)
            dialogue.m_dst = std::string(EndpointText(dst, text));
        if (tunnel)
            m_tunnels.CountDialogue(*tunnel);
    }
    Update(dialogue, view, read, place, created);
    // Comes after Update, which may just have completed the dialogue; the table is told so here.
    m_live.Table().Touch(id, place.m_time, dialogue.m_bComplete);
    WriteMessage(dialogue, read, place);
    // Every task is counted and gets a record of its own. Only the list of IDs in the dialogue is
    // capped at kMaxTasksPerDialogue, and those beyond it are counted as not kept.
    if (const std::optional<std::int64_t>& task = read.m_task) {
        ++m_counts.m_tasks;
        if (dialogue.m_vecTasks.size() < kMaxTasksPerDialogue)
            dialogue.m_vecTasks.push_back(std::to_string(*task));
        else
            ++m_counts.m_tasksNotKept;
        if (dialogue.m_tunnel)
            m_tunnels.CountTask(*dialogue.m_tunnel);
        WriteTask(dialogue, view, read, place, *task);
    }
}

// Looks by session first and by m_strKey only when that finds nothing; an `id` of 0 means none
// found. `created` is only ever set to true here, so the caller must pass it in as false.
CSipReport::TId CSipReport::FindOrStart(const CSipRead& read, const CMessagePlace& place, bool startsAnew,
                                        bool& created)
{
    const std::optional<std::int64_t>& session = read.m_session;
    TId id = 0;
    if (session)
        if (const auto found = m_mapSessions.find(*session); found != m_mapSessions.end())
            id = found->second;
    if (id == 0)
        if (const auto found = m_mapCalls.find(m_strKey); found != m_mapCalls.end())
            id = found->second;
    if (id != 0) {
        // A new request of a Call-ID whose dialogue has ended begins another dialogue.
        const CDialogue& known = *m_live.Table().Find(id);
        const std::optional<std::uint32_t>& cseq = read.m_cseq;
        // With a highest CSeq of 1, a repeated request numbered 1 stays with the ended dialogue
        // and one numbered 2 begins another. Without a CSeq the two cannot be told apart, and the
        // message stays with the known dialogue.
        if (known.m_bComplete && startsAnew && cseq && static_cast<std::int64_t>(*cseq) > known.m_maxCseq)
            id = 0;
    }
    if (id == 0) {
        CDialogue dialogue;
        dialogue.m_order = CRecordOrder::Of(place);
        dialogue.m_pFile = place.m_pFile;
        dialogue.m_frame = place.m_frame;
        dialogue.m_number = m_counts.m_dialogues + 1;
        dialogue.m_callKey = m_strKey;
        // Adding can push another dialogue out through Close, which changes the maps and the
        // counts. No map iterator or dialogue reference from before the call is used after it.
        id = m_live.Table().Add(std::move(dialogue), place.m_time,
                                [this](CDialogue&& leaving, EClose reason) { Close(std::move(leaving), reason); });
        // The ID exists only once the table has taken the dialogue; Leaving compares it with the
        // map entries.
        m_live.Table().Find(id)->m_tableId = id;
        ++m_counts.m_dialogues;
        created = true;
    }
    CDialogue& dialogue = *m_live.Table().Find(id);
    if (session && !dialogue.m_sessionId)
        dialogue.m_sessionId = session;
    // The maps lead to the dialogue the latest message of the session or connection went to.
    if (session) {
        const auto [entry, added] = m_mapSessions.try_emplace(*session, id);
        if (!added)
            entry->second = id;
    }
    if (created || dialogue.m_callKey != m_strKey) {
        const auto [entry, added] = m_mapCalls.try_emplace(m_strKey, id);
        if (!added)
            entry->second = id;
    }
    return id;
}

// Requests and responses part ways here. A request is counted by method and can cancel a setup or
// note a BYE; a response is counted by status and moves the state on, its method telling which
// kind of request it answers.
void CSipReport::Update(CDialogue& dialogue, const CMessageView& view, const CSipRead& read, const CMessagePlace& place,
                        bool first)
{
    const TReportTime& now = place.m_time;
    if (now)
        dialogue.m_lastTs = now;
    const std::optional<std::uint8_t>& direction = read.m_direction;
    if (direction == kDirectionUplink)
        ++dialogue.m_uplink;
    else if (direction == kDirectionDownlink)
        ++dialogue.m_downlink;
    // The first message that carries a From or a To settles it; later ones do not replace it.
    if (!dialogue.m_from)
        if (const std::optional<std::string_view> from = view.Text(EReportAttribute::kSipFrom))
            dialogue.m_from = std::string(*from);
    if (!dialogue.m_to)
        if (const std::optional<std::string_view> to = view.Text(EReportAttribute::kSipTo))
            dialogue.m_to = std::string(*to);
    const std::optional<std::uint32_t>& method = read.m_method;
    const std::optional<std::uint32_t>& status = read.m_status;
    const std::optional<std::uint32_t>& cseq = read.m_cseq;
    const std::string_view methodName = MethodText(method);
    const std::optional<std::string_view> reason = view.Text(EReportAttribute::kSipReason);
    if (first) {
        dialogue.m_firstMethod = methodName;
        dialogue.m_startTs = now;
        // `status` tests for presence, not value: a response seen first means its request was
        // missed. The check for a method must stay ahead of the dereference.
        dialogue.m_bUnknownStart = status || !method || !OpensDialogue(*method);
    }
    // May run twice for one dialogue: a CANCEL completes it as kCancelled, then the INVITE's 487
    // does so again and moves the end time to its own. A reason already kept is not replaced here.
    auto complete = [&](EDialogueState state) {
        dialogue.m_state = state;
        dialogue.m_bComplete = true;
        dialogue.m_endTs = now;
        if (reason && !dialogue.m_reason)
            dialogue.m_reason = std::string(*reason);
    };
    if (!status) {
        CountText(dialogue.m_mapMethods, methodName.empty() ? std::string_view("OTHER") : methodName);
        if (cseq)
            dialogue.m_maxCseq = std::max<std::int64_t>(dialogue.m_maxCseq, *cseq);
        // Taken from requests alone, because a response travels the opposite way to the request it
        // answers.
        if (!dialogue.m_direction && (direction == kDirectionUplink || direction == kDirectionDownlink))
            dialogue.m_direction = direction == kDirectionUplink ? "originated" : "terminated";
        // Once the INVITE has been answered the state is no longer kSetup, and a late CANCEL
        // changes nothing.
        if (method == kSipMethodCancel && dialogue.m_state == EDialogueState::kSetup)
            complete(EDialogueState::kCancelled);
        if (method == kSipMethodBye) {
            // The BYE alone does not complete the dialogue; its successful response does. A call
            // whose BYE goes unanswered is still written as in call, with its duration ending at
            // the BYE.
            Since(dialogue.m_byeTs, now);
            // Why the call was released, when the BYE says (RFC 3326).
            if (reason && !dialogue.m_reason)
                dialogue.m_reason = std::string(*reason);
        }
        return;
    }
    ++dialogue.m_mapResponses[*status];
    const bool final = *status >= kFirstFinalStatus;
    if (method == kSipMethodInvite) {
        if (!final) {
            Since(dialogue.m_provisionalTs, now);
        } else if (!dialogue.m_finalTs) {
            // Only the first final response to an INVITE counts. A repeated 200, or the answer to
            // a later INVITE within the call, does not move the answer time or replace the status.
            dialogue.m_finalTs = now;
            dialogue.m_status = status;
            if (reason)
                dialogue.m_reason = std::string(*reason);
            if (IsSuccess(*status)) {
                dialogue.m_state = EDialogueState::kInCall;
                dialogue.m_answerTs = now;
            } else {
                // A CANCEL seen earlier decides whatever the failure code, so 486 after a CANCEL
                // is still kCancelled; a 487 is enough when the CANCEL itself was not seen.
                const bool cancelled = dialogue.m_state == EDialogueState::kCancelled || *status == kRequestTerminated;
                complete(cancelled ? EDialogueState::kCancelled : EDialogueState::kRejected);
            }
        }
    } else if (method == kSipMethodBye) {
        // A failure response to the BYE leaves the state as it is, and a repeated success does not
        // move the end time.
        if (IsSuccess(*status) && !dialogue.m_bComplete)
            complete(EDialogueState::kCompleted);
    } else if (final && !dialogue.m_finalTs && methodName == dialogue.m_firstMethod) {
        // A transaction without a dialogue (REGISTER, MESSAGE, ...) ends with its final response.
        dialogue.m_finalTs = now;
        dialogue.m_status = status;
        // A REGISTER answered with 401 ends here as kRejected. The retry with a higher CSeq then
        // begins a dialogue of its own in FindOrStart, so the two attempts give two records.
        complete(IsSuccess(*status) ? EDialogueState::kCompleted : EDialogueState::kRejected);
    }
}

// The first callback takes dialogues leaving the table and passes them on to the queue through
// Close; the second writes a dialogue's record.
void CSipReport::ExpireDue(const TReportTime& now)
{
    m_live.Expire(
        now, m_settings.m_idleMicroseconds,
        [this](CDialogue&& leaving, EClose reason) { Close(std::move(leaving), reason); },
        [this](const CDialogue& dialogue) { Write(dialogue); });
}

// Uses Leaving directly instead of Close, so nothing is queued from here. The reason kEnd makes a
// dialogue still in setup read as kSetup, where one that idled out reads as kUnanswered.
void CSipReport::EndInput()
{
    m_counts.m_writtenEarly += m_live.EndInput([this](CDialogue& leaving) { return Leaving(leaving, EClose::kEnd); },
                                               [this](const CDialogue& dialogue) { Write(dialogue); });
}

void CSipReport::Close(CDialogue&& dialogue, EClose reason)
{
    // Must run before the move below: it reads the dialogue's keys and times and stores the reason
    // that the written state depends on.
    const CClosingTimes times = Leaving(dialogue, reason);
    m_counts.m_writtenEarly += m_live.Queue(std::move(dialogue), reason, times, m_settings.m_idleMicroseconds,
                                            [this](const CDialogue& early) { Write(early); });
}

// Prepares a dialogue for writing: stores why it left, takes it out of the maps and returns the
// times it closes by.
CClosingTimes CSipReport::Leaving(CDialogue& dialogue, EClose reason)
{
    if (reason == EClose::kGaveWay)
        ++m_counts.m_dialoguesGaveWay;
    dialogue.m_closedBy = reason;
    if (dialogue.m_sessionId)
        if (const auto found = m_mapSessions.find(*dialogue.m_sessionId);
            found != m_mapSessions.end() && found->second == dialogue.m_tableId)
            m_mapSessions.erase(found);
    if (const auto found = m_mapCalls.find(dialogue.m_callKey);
        found != m_mapCalls.end() && found->second == dialogue.m_tableId)
        m_mapCalls.erase(found);
    // Only a completed dialogue has an end time to give; the time of its last message goes along
    // in either case.
    return {dialogue.m_bComplete ? dialogue.m_endTs : std::nullopt, dialogue.m_lastTs};
}

void CSipReport::Write(const CDialogue& dialogue)
{
    // Goes to the sink even while message and task records are being held; the listener is called
    // after the record is written.
    WriteRecord(m_sink, EReportFile::kDialogues, [&dialogue](auto& fields) { DialogueFields(fields, dialogue); });
    if (m_onWritten)
        m_onWritten(dialogue);
}

// Each field is written in every record, as null when there is no value, so that all records share
// the same names in the same order. A CSV header is taken from a record's fields, so a new field
// must not be left out conditionally.
template <typename Fields> void CSipReport::DialogueFields(Fields& fields, const CDialogue& dialogue)
{
    PlaceFields(fields, dialogue.m_order.m_ts, dialogue.m_pFile, dialogue.m_frame);
    fields.Integer("dialogue", static_cast<std::int64_t>(dialogue.m_number));
    IdOrNull(fields, "session_id", dialogue.m_sessionId);
    fields.Text("call_id", dialogue.m_callId);
    TextOrNull(fields, "from", dialogue.m_from);
    TextOrNull(fields, "to", dialogue.m_to);
    fields.Word("transport", dialogue.m_transport);
    WordOrNull(fields, "src", dialogue.m_src);
    WordOrNull(fields, "dst", dialogue.m_dst);
    IntegerOrNull(fields, "tunnel", dialogue.m_tunnel);
    WordOrNull(fields, "direction", dialogue.m_direction);
    fields.Word("first_method", dialogue.m_firstMethod);
    fields.Time("start_ts", dialogue.m_startTs);
    fields.Time("provisional_ts", dialogue.m_provisionalTs);
    fields.Time("final_ts", dialogue.m_finalTs);
    if (const std::optional<std::int64_t> setup = SetupMicroseconds(dialogue))
        fields.Milliseconds("setup_ms", *setup);
    else
        fields.Null("setup_ms");
    if (const std::optional<std::int64_t> duration = DurationMicroseconds(dialogue))
        fields.Seconds("duration_s", *duration);
    else
        fields.Null("duration_s");
    IntegerOrNull(fields, "status", dialogue.m_status);
    TextOrNull(fields, "reason", dialogue.m_reason);
    fields.Word("state", DialogueStateName(dialogue));
    fields.Integer("uplink", static_cast<std::int64_t>(dialogue.m_uplink));
    fields.Integer("downlink", static_cast<std::int64_t>(dialogue.m_downlink));
    fields.TextCounts("methods", dialogue.m_mapMethods);
    fields.IntegerCounts("responses", dialogue.m_mapResponses);
    fields.Texts("tasks", dialogue.m_vecTasks);
}

void CSipReport::WriteMessage(const CDialogue& dialogue, const CSipRead& read, const CMessagePlace& place)
{
    CSipMessageRecord record;
    record.m_time = place.m_time;
    record.m_pFile = place.m_pFile;
    record.m_frame = place.m_frame;
    record.m_dialogue = dialogue.m_number;
    record.m_method = MethodText(read.m_method);
    record.m_status = read.m_status;
    record.m_cseq = read.m_cseq;
    record.m_direction = DirectionName(read.m_direction);
    // The tunnel is the dialogue's, fixed by its first message, not the one this message came
    // through.
    record.m_tunnel = dialogue.m_tunnel;
    record.m_session = read.m_session;
    record.m_task = read.m_task;
    HoldOrWrite(record);
    // Called at once, even when the record itself is only held and will be written later.
    if (m_onMessageWritten)
        m_onMessageWritten(dialogue, CMessage{place.m_time, place.m_frame, place.m_number, record.m_method,
                                              read.m_status, record.m_direction, read.m_task});
}

// m_pHeld is switched by HoldRecords, which the report's thread calls around each block it feeds.
// Record::kFile names the file, so one template serves both messages and tasks.
template <typename Record> void CSipReport::HoldOrWrite(const Record& record)
{
    if (m_pHeld != nullptr)
        m_pHeld->Add(record);
    else
        WriteRecord(m_sink, Record::kFile, [&record](auto& fields) { RecordFields(fields, record); });
}

void CSipReport::WriteTask(const CDialogue& dialogue, const CMessageView& view, const CSipRead& read,
                           const CMessagePlace& place, std::int64_t taskId)
{
    const std::optional<std::int16_t> indication = view.Get<std::int16_t>(EReportAttribute::kIndication);
    CTaskRecord record;
    record.m_time = place.m_time;
    record.m_pFile = place.m_pFile;
    record.m_frame = place.m_frame;
    record.m_task = taskId;
    record.m_session = read.m_session;
    record.m_callId = dialogue.m_callId;
    record.m_dialogue = dialogue.m_number;
    record.m_tunnel = dialogue.m_tunnel;
    record.m_cseq = read.m_cseq;
    record.m_direction = DirectionName(read.m_direction);
    // An absent indication equals neither value, and m_path then keeps its default, as it does for
    // any other indication.
    if (indication == kIndicationSip || indication == kIndicationPttSignalling)
        record.m_path = indication == kIndicationSip ? "indication-7" : "indication-8";
    HoldOrWrite(record);
}
