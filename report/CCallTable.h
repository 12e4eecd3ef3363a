// qelhost --calls: every SIP dialogue as a row of an aligned table, with
// statistics after it, made from the dialogues as the report writes them. The
// rows are kept until the end (a few dozen bytes of text each), so memory grows
// with the number of dialogues, unlike the report's files.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "CSipReport.h"
#include "CTextBuffer.h"

// X(enumerator, heading)
#define QEL_CALL_COLUMNS(X)                                                                                            \
    X(Time, "time")                                                                                                    \
    X(Tunnel, "tunnel")                                                                                                \
    X(From, "from")                                                                                                    \
    X(To, "to")                                                                                                        \
    X(CallId, "call-id")                                                                                               \
    X(Direction, "direction")                                                                                          \
    X(State, "state")                                                                                                  \
    X(Code, "code")                                                                                                    \
    X(SetupMs, "setup-ms")                                                                                             \
    X(DurationS, "duration-s")                                                                                         \
    X(Tasks, "tasks")

enum class ECallColumn : std::size_t {
#define QEL_CALL_COLUMN_ENUM(name, heading) k##name,
    QEL_CALL_COLUMNS(QEL_CALL_COLUMN_ENUM)
#undef QEL_CALL_COLUMN_ENUM
        kCount
};

class CCallTable {
public:
    // A Call-ID longer than this is shown as its first characters and "...".
    static constexpr std::size_t kCallIdShown = 20;

    void Add(const CSipReport::CDialogue& dialogue);
    // The table, then the statistics (tasks and tunnels from the report's counts), as text lines.
    void Write(CTextBuffer& out, const CReportCounts& counts) const;

private:
    using TRow = std::array<std::string, static_cast<std::size_t>(ECallColumn::kCount)>;
    // Rows are shown in order of their dialogues' first messages.
    struct CKeyedRow {
        CRecordOrder m_start;
        TRow m_row;
    };

    void WriteStatistics(CTextBuffer& out, const CReportCounts& counts) const;

    std::vector<CKeyedRow> m_vecRows;
    std::map<std::string, std::uint64_t> m_mapStates;
    std::vector<std::int64_t> m_vecSetupMicroseconds;
};
