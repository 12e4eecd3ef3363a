// The records written for every SIP message (messages.jsonl) and every new task (tasks.jsonl), as
// the values they are spelt from: what the dialogue table settles for them is taken when the message
// is handled, so that the line may be spelt later on another thread (CHeldRecords) with the same
// bytes as one spelt at once. Each record's fields are given once, generic in the form, and
// its file with its type.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ReportFields.h"
#include "ReportMessage.h"

// A SIP message's record: its place, its dialogue's number and tunnel, what it says.
struct CSipMessageRecord {
    static constexpr EReportFile kFile = EReportFile::kMessages;
    TReportTime m_time;
    const std::string* m_pFile = nullptr; // outlives the run
    std::uint64_t m_frame = 0;
    std::uint64_t m_dialogue = 0;
    std::string_view m_method; // a static name; empty when unknown
    std::optional<std::uint32_t> m_status, m_cseq, m_tunnel;
    const char* m_direction = nullptr; // a static name
    std::optional<std::int64_t> m_session, m_task;
};

template <typename Fields> void RecordFields(Fields& fields, const CSipMessageRecord& record)
{
    PlaceFields(fields, record.m_time, record.m_pFile, record.m_frame);
    fields.Integer("dialogue", static_cast<std::int64_t>(record.m_dialogue));
    if (record.m_method.empty())
        fields.Null("method");
    else
        fields.Word("method", record.m_method);
    IntegerOrNull(fields, "status", record.m_status);
    IntegerOrNull(fields, "cseq", record.m_cseq);
    fields.Word("direction", record.m_direction);
    IntegerOrNull(fields, "tunnel", record.m_tunnel);
    IdOrNull(fields, "session_id", record.m_session);
    IdOrNull(fields, "task_id", record.m_task);
}

// A new task's record: its place, its IDs, its dialogue's Call-ID, number and tunnel.
struct CTaskRecord {
    static constexpr EReportFile kFile = EReportFile::kTasks;
    TReportTime m_time;
    const std::string* m_pFile = nullptr;
    std::uint64_t m_frame = 0;
    std::int64_t m_task = 0;
    std::optional<std::int64_t> m_session;
    std::string_view m_callId; // the dialogue's, or a held copy of it
    std::uint64_t m_dialogue = 0;
    std::optional<std::uint32_t> m_tunnel, m_cseq;
    const char* m_direction = nullptr; // a static name
    const char* m_path = nullptr;      // a static name; null when the indication names none
};

template <typename Fields> void RecordFields(Fields& fields, const CTaskRecord& record)
{
    PlaceFields(fields, record.m_time, record.m_pFile, record.m_frame);
    IdOrNull(fields, "task_id", std::optional<std::int64_t>(record.m_task));
    IdOrNull(fields, "session_id", record.m_session);
    fields.Text("call_id", record.m_callId);
    fields.Integer("dialogue", static_cast<std::int64_t>(record.m_dialogue));
    IntegerOrNull(fields, "tunnel", record.m_tunnel);
    IntegerOrNull(fields, "cseq", record.m_cseq);
    fields.Word("direction", record.m_direction);
    WordOrNull(fields, "path", record.m_path);
}
