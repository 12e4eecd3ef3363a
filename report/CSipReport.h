// sip.jsonl, messages.jsonl and tasks.jsonl: one record per SIP dialogue, per
// SIP message and per new push-to-talk task. A dialogue is found by the session
// ID the tracker wrote, else by its Call-ID and connection (SIP over TCP, or a
// message the tracker gave no ID); a dialogue found the second way adopts the ID.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "CLiveRecords.h"
#include "CMessageView.h"
#include "CRecordTable.h"
#include "DialogueStates.h"
#include "IReportSink.h"
#include "ReportSettings.h"

class CHeldRecords;
class CTunnelReport;

enum class EDialogueState { kSetup, kInCall, kCompleted, kRejected, kCancelled };

class CSipReport {
public:
    CSipReport(IReportSink& sink, const CReportSettings& settings, CReportCounts& counts, CTunnelReport& tunnels);

    // A message with a Call-ID; `tunnel` is the key of the tunnel it ran in.
    void OnMessage(const CMessageView& view, const CMessagePlace& place, const std::optional<std::uint32_t>& tunnel);
    void Expire(const TReportTime& now)
    {
        if (m_live.Due(now, m_settings.m_idleMicroseconds))
            ExpireDue(now);
    }
    void EndInput();
    // Where the message and task records go until told otherwise, to be spelt later (null: spelt at once).
    void HoldRecords(CHeldRecords* held) { m_pHeld = held; }

    // A dialogue as it is written (also what --calls tabulates).
    struct CDialogue {
        CRecordOrder m_order;
        const std::string* m_pFile = nullptr;
        std::uint64_t m_frame = 0;  // of the first message
        std::uint64_t m_number = 0; // its key: the dialogue's number in the run, in order of first messages
        std::optional<std::int64_t> m_sessionId;
        std::string m_callId, m_callKey;
        std::optional<std::string> m_from, m_to, m_src, m_dst, m_reason;
        const char* m_transport = "udp";
        std::optional<std::uint32_t> m_tunnel;
        const char* m_direction = nullptr; // of the first request
        std::string m_firstMethod;
        TReportTime m_startTs, m_provisionalTs, m_finalTs, m_answerTs, m_byeTs, m_endTs, m_lastTs;
        std::optional<std::uint32_t> m_status;
        EDialogueState m_state = EDialogueState::kSetup;
        bool m_bUnknownStart = false;
        bool m_bComplete = false;
        std::int64_t m_maxCseq = -1;
        std::uint64_t m_uplink = 0, m_downlink = 0;
        TTextCounts m_mapMethods;
        std::map<std::int64_t, std::uint64_t> m_mapResponses;
        std::vector<std::string> m_vecTasks;
        EClose m_closedBy = EClose::kEnd;
        std::uint64_t m_tableId = 0;
    };

    // Called with every dialogue as it is written, e.g. to tabulate it.
    using FWritten = std::function<void(const CDialogue&)>;
    void OnWritten(FWritten written) { m_onWritten = std::move(written); }

    // A message record as it is written (also what --ladder draws), with its dialogue as it stands.
    struct CMessage {
        TReportTime m_time;
        std::uint64_t m_frame = 0;
        std::uint64_t m_number = 0; // in the run, as the message's output line's "n"
        std::string_view m_method;  // a response's is its CSeq's; empty when unknown
        std::optional<std::uint32_t> m_status;
        const char* m_direction = nullptr;
        std::optional<std::int64_t> m_taskId;
    };
    using FMessageWritten = std::function<void(const CDialogue&, const CMessage&)>;
    void OnMessageWritten(FMessageWritten written) { m_onMessageWritten = std::move(written); }

private:
    void ExpireDue(const TReportTime& now);
    using TId = CRecordTable<CDialogue>::TId;

    // What of a SIP message more than one step reads, read once.
    struct CSipRead {
        std::optional<std::uint32_t> m_method, m_status, m_cseq;
        std::optional<std::uint8_t> m_direction;
        std::optional<std::int64_t> m_session, m_task;
    };

    // The dialogue of the message whose connection key is in m_strKey; `created` when it begins one.
    TId FindOrStart(const CSipRead& read, const CMessagePlace& place, bool startsAnew, bool& created);
    // `first`: the dialogue's first message.
    void Update(CDialogue& dialogue, const CMessageView& view, const CSipRead& read, const CMessagePlace& place,
                bool first);
    // What a dialogue leaving means to the others: its entries by session and call, the counts; when it
    // closes is reckoned from the times returned.
    CClosingTimes Leaving(CDialogue& dialogue, EClose reason);
    void Close(CDialogue&& dialogue, EClose reason);
    void Write(const CDialogue& dialogue);
    template <typename Fields> static void DialogueFields(Fields& fields, const CDialogue& dialogue);
    void WriteMessage(const CDialogue& dialogue, const CSipRead& read, const CMessagePlace& place);
    // A message's or task's record to the held records, when given, else to the sink.
    template <typename Record> void HoldOrWrite(const Record& record);
    void WriteTask(const CDialogue& dialogue, const CMessageView& view, const CSipRead& read,
                   const CMessagePlace& place, std::int64_t taskId);

    IReportSink& m_sink;
    const CReportSettings& m_settings;
    CReportCounts& m_counts;
    CTunnelReport& m_tunnels;
    CLiveRecords<CDialogue> m_live;
    std::unordered_map<std::int64_t, TId> m_mapSessions;
    std::unordered_map<std::string, TId> m_mapCalls;
    FWritten m_onWritten;
    FMessageWritten m_onMessageWritten;
    std::string m_strKey; // the current message's connection key, reused
    CHeldRecords* m_pHeld = nullptr;
};

// The state a dialogue is written with, given how it was closed, and its name.
EWrittenState WrittenStateOf(const CSipReport::CDialogue& dialogue);
const char* DialogueStateName(const CSipReport::CDialogue& dialogue);
// From its first request to the final 2xx; none when it was not answered or began mid-way.
std::optional<std::int64_t> SetupMicroseconds(const CSipReport::CDialogue& dialogue);
// From the 2xx to the BYE, or to the last message; none when it was not answered.
std::optional<std::int64_t> DurationMicroseconds(const CSipReport::CDialogue& dialogue);
