/*
 * Turns SIP dialogues into an aligned text table followed by summary lines. Add formats each
 * dialogue into finished cells at once, and beside them counts its state and keeps its raw set-up
 * time for the statistics. Write can only measure column widths once the rows are there, so it
 * belongs after the last Add; it sorts pointers to the rows, prints them and ends with
 * WriteStatistics. Writing changes no member.
 */
#include "CCallTable.h"

#include <algorithm>
#include <cstdio>

#include "JsonText.h"

namespace {

// Made from the same list as ECallColumn, so a heading's index is its column's number.
constexpr const char* kHeadings[] = {
#define QEL_CALL_COLUMN_HEADING(name, heading) heading,
    QEL_CALL_COLUMNS(QEL_CALL_COLUMN_HEADING)
#undef QEL_CALL_COLUMN_HEADING
};

constexpr std::uint8_t kMillisecondDecimals = 3;
constexpr std::uint8_t kSecondDecimals = 3;
constexpr std::int64_t kMicrosecondsPerMillisecond = 1000;
constexpr const char* kNone = "-";

// Takes a whole number already scaled by the decimals: 12345 with 3 decimals stands for 12.345.
std::string DecimalText(std::int64_t scaled, std::uint8_t decimals)
{
    CTextBuffer text(32);
    AppendJsonDecimal(text, scaled, decimals);
    return std::string(text.View());
}

// A span in microseconds as milliseconds or seconds with three decimals.
std::string Milliseconds(std::int64_t microseconds) { return DecimalText(microseconds, kMillisecondDecimals); }
std::string Seconds(std::int64_t microseconds)
{
    // Dropping the microseconds first leaves thousandths of a second, which three decimals show.
    // The division truncates: 1999 microseconds count as 1 millisecond.
    return DecimalText(microseconds / kMicrosecondsPerMillisecond, kSecondDecimals);
}

// The time of day (UTC) with milliseconds, "hh:mm:ss.mmm", of a capture time.
std::string TimeOfDay(const TReportTime& time)
{
    if (!time)
        return kNone;
    constexpr std::int64_t kDayMilliseconds = 86400000;
    std::int64_t milliseconds = *time / kMicrosecondsPerMillisecond % kDayMilliseconds;
    // The remainder keeps the sign of a time before the epoch; adding a day brings it into range,
    // so -1 millisecond reads 23:59:59.999.
    if (milliseconds < 0)
        milliseconds += kDayMilliseconds;
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", static_cast<int>(milliseconds / 3600000),
                  static_cast<int>(milliseconds / 60000 % 60), static_cast<int>(milliseconds / 1000 % 60),
                  static_cast<int>(milliseconds % 1000));
    return text;
}

std::string Shortened(const std::string& text, std::size_t most)
{
    // `most` must be at least 3, or the subtraction wraps. With 20, a text of 21 characters keeps
    // 17 and gains the three dots.
    return text.size() <= most ? text : text.substr(0, most - 3) + "...";
}

// The value at quantile `q` (0 to 1) of sorted values, by the nearest rank.
std::int64_t Quantile(const std::vector<std::int64_t>& sorted, double q)
{
    // Adding just under 1 before truncating rounds up but leaves whole products alone: for ten
    // values, 0.95 gives 9.5 and rank 10, while 0.50 gives 5 and stays at rank 5.
    std::size_t rank = static_cast<std::size_t>(q * static_cast<double>(sorted.size()) + 0.999999);
    // Quantile 0 would give rank 0, so ranks start at 1. The values must not be empty, which the
    // caller checks.
    rank = std::clamp<std::size_t>(rank, 1, sorted.size());
    return sorted[rank - 1];
}

void Line(CTextBuffer& out, std::string_view text)
{
    out.Append(text);
    out.Push('\n');
}

} // namespace

void CCallTable::Add(const CSipReport::CDialogue& dialogue)
{
    TRow row;
    const auto at = [&row](ECallColumn column) -> std::string& { return row[static_cast<std::size_t>(column)]; };
    at(ECallColumn::kTime) = TimeOfDay(dialogue.m_startTs);
    at(ECallColumn::kTunnel) = dialogue.m_tunnel ? std::to_string(*dialogue.m_tunnel) : kNone;
    at(ECallColumn::kFrom) = dialogue.m_from.value_or(kNone);
    at(ECallColumn::kTo) = dialogue.m_to.value_or(kNone);
    at(ECallColumn::kCallId) = Shortened(dialogue.m_callId, kCallIdShown);
    at(ECallColumn::kDirection) = dialogue.m_direction != nullptr ? dialogue.m_direction : kNone;
    const char* state = DialogueStateName(dialogue);
    at(ECallColumn::kState) = state;
    at(ECallColumn::kCode) = dialogue.m_status ? std::to_string(*dialogue.m_status) : kNone;
    const std::optional<std::int64_t> setup = SetupMicroseconds(dialogue);
    at(ECallColumn::kSetupMs) = setup ? Milliseconds(*setup) : kNone;
    const std::optional<std::int64_t> duration = DurationMicroseconds(dialogue);
    at(ECallColumn::kDurationS) = duration ? Seconds(*duration) : kNone;
    at(ECallColumn::kTasks) = std::to_string(dialogue.m_vecTasks.size());
    // The dialogue's own order carries another time; only that is replaced by the start, so file
    // and frame still settle ties.
    CRecordOrder start = dialogue.m_order;
    start.m_ts = dialogue.m_startTs;
    m_vecRows.push_back(CKeyedRow{start, std::move(row)});
    ++m_mapStates[state];
    if (setup)
        m_vecSetupMicroseconds.push_back(*setup);
}

void CCallTable::Write(CTextBuffer& out, const CReportCounts& counts) const
{
    constexpr std::size_t kColumns = static_cast<std::size_t>(ECallColumn::kCount);
    std::vector<const CKeyedRow*> rows;
    for (const CKeyedRow& row : m_vecRows)
        rows.push_back(&row);
    // Rows with equal keys stay in the order they were added.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const CKeyedRow* a, const CKeyedRow* b) { return a->m_start < b->m_start; });
    std::array<std::size_t, kColumns> widths{};
    for (std::size_t column = 0; column < kColumns; ++column) {
        // Starting from the heading's size makes each width at least as large as any text in its
        // column, so the padding below cannot wrap below zero.
        widths[column] = std::string_view(kHeadings[column]).size();
        for (const CKeyedRow* row : rows)
            widths[column] = std::max(widths[column], row->m_row[column].size());
    }
    const auto writeRow = [&](const auto& cell) {
        std::string line;
        for (std::size_t column = 0; column < kColumns; ++column) {
            const std::string_view text = cell(column);
            line += text;
            // Two spaces part the columns: under a 12-wide time column, the heading "time" gets
            // 10. The last column is left unpadded, so it adds no trailing spaces.
            if (column + 1 < kColumns)
                line.append(widths[column] - text.size() + 2, ' ');
        }
        Line(out, line);
    };
    writeRow([](std::size_t column) { return std::string_view(kHeadings[column]); });
    for (const CKeyedRow* row : rows)
        writeRow([row](std::size_t column) { return std::string_view(row->m_row[column]); });
    WriteStatistics(out, counts);
}

void CCallTable::WriteStatistics(CTextBuffer& out, const CReportCounts& counts) const
{
    Line(out, "");
    std::string states = "dialogues: " + std::to_string(m_vecRows.size());
    for (const auto& [state, count] : m_mapStates)
        states += ", " + state + " " + std::to_string(count);
    Line(out, states);
    // Sorts a copy, because this method is const and Quantile needs ascending values.
    std::vector<std::int64_t> setups = m_vecSetupMicroseconds;
    std::sort(setups.begin(), setups.end());
    if (setups.empty()) {
        Line(out, "setup ms: none answered");
    } else {
        std::int64_t sum = 0;
        for (const std::int64_t setup : setups)
            sum += setup;
        // The cast keeps the division signed; the mean loses any fraction of a microsecond.
        const auto mean = sum / static_cast<std::int64_t>(setups.size());
        // Sorted order puts the extremes at the two ends. With fewer than 20 set-ups, p95 has the
        // last rank and equals the maximum.
        Line(out, "setup ms: min " + Milliseconds(setups.front()) + ", mean " + Milliseconds(mean) + ", p50 " +
                      Milliseconds(Quantile(setups, 0.50)) + ", p95 " + Milliseconds(Quantile(setups, 0.95)) +
                      ", max " + Milliseconds(setups.back()));
    }
    Line(out, "tasks: " + std::to_string(counts.m_tasks));
    Line(out, "tunnels: " + std::to_string(counts.m_tunnels));
}
