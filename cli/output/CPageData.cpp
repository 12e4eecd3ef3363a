/*
 * Gathers report records into columns of 64-bit integers and spells them at the end as one JSON
 * object. BeginRecord selects a file's columns, a field call finds its column by name and pushes a
 * value, and EndRecord fills the gaps, so a record must be ended before the next begins. Texts,
 * lists and counts go through one string table shared by the files, and their columns hold indices
 * into it. Append changes nothing gathered: it renumbers the strings, writes the columns with the
 * new indices, then the strings themselves.
 */
#include "output/CPageData.h"

#include <stdexcept>

#include "CTextBuffer.h"
#include "JsonText.h"

namespace {

// The characters of an integer as JSON writes it.
std::size_t Width(std::int64_t value)
{
    // Starts at 2 for a negative value to count the sign, so -12 gives 2 and then 3 after one
    // division. Negating in unsigned arithmetic keeps the smallest int64 from overflowing.
    std::size_t width = value < 0 ? 2 : 1;
    for (std::uint64_t rest = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
         rest >= 10; rest /= 10)
        ++width;
    return width;
}

// JSON text with its '<' escaped (they can only be in strings): nothing in it can end the page's script element.
void AppendScriptSafe(CTextBuffer& out, std::string_view json)
{
    for (const char c : json) {
        if (c == '<')
            out.Append("\\u003c");
        else
            out.Push(c);
    }
}

// The '<' is escaped after the JSON quoting; done before, the backslash of its escape would itself
// be escaped. `scratch` is overwritten, so `text` must not point into it.
void AppendScriptSafeString(CTextBuffer& out, std::string_view text, CTextBuffer& scratch)
{
    scratch.Clear();
    AppendJsonString(scratch, text);
    AppendScriptSafe(out, scratch.View());
}

// A list or counts as the report's JSON Lines spell them, which `write` gives to `json`.
template <typename Write> std::string_view JsonValue(CJsonRecordLine& json, Write&& write)
{
    // The line is {"": VALUE}\n: the value is what lies between.
    constexpr std::size_t kBefore = 5, kAfter = 2;
    // Clearing first lets one `json` serve many values; PutJson has Intern copy the text before
    // the next one is spelled.
    json.Clear();
    json.Begin();
    write(json);
    const std::string_view line = json.End();
    return line.substr(kBefore, line.size() - kBefore - kAfter);
}

void AppendNameList(CTextBuffer& out, const std::vector<std::string>& names, CTextBuffer& scratch)
{
    out.Push('[');
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i != 0)
            out.Push(',');
        AppendScriptSafeString(out, names[i], scratch);
    }
    out.Push(']');
}

} // namespace

IRecordFields& CPageData::BeginRecord(EReportFile file)
{
    m_pFile = &m_files[static_cast<std::size_t>(file)];
    m_nextColumn = 0;
    return *this;
}

// The count is raised first, so that a column given a value in this record has as many values as
// there are records and one left out is one short: at the third record, a column with two values
// gets a null. BeginRecord must have come before, as m_pFile is null between records.
void CPageData::EndRecord()
{
    ++m_pFile->m_records;
    // A field the record did not give is null, so that every column keeps one value per record.
    for (CColumn& column : m_pFile->m_columns)
        if (column.m_values.size() < m_pFile->m_records)
            column.m_values.push_back(kNull);
    m_pFile = nullptr;
}

// Returns the column holding one value for each earlier record, so the caller must push exactly
// one, and at once: a later call that adds a column may move the others.
CPageData::CColumn& CPageData::Column(std::string_view name, EKind kind, std::uint8_t decimals)
{
    std::vector<CColumn>& columns = m_pFile->m_columns;
    // Records give their fields in column order: the next column is nearly always the one.
    std::size_t at = m_nextColumn;
    if (at >= columns.size() || columns[at].m_name != name) {
        // A skipped field leads here: with columns a, b, c and a record giving a then c, b is
        // expected, c is found at 2, and 3 is expected next.
        at = 0;
        while (at < columns.size() && columns[at].m_name != name)
            ++at;
        if (at == columns.size()) {
            columns.push_back(CColumn{std::string(name), EKind::kNone, 0, {}});
            // A column first seen in the sixth record starts with five nulls, which keeps its
            // values lined up with the others.
            columns.back().m_values.assign(static_cast<std::size_t>(m_pFile->m_records), kNull);
        }
    }
    m_nextColumn = at + 1;
    CColumn& column = columns[at];
    if (column.m_values.size() > m_pFile->m_records)
        throw std::logic_error("report field " + column.m_name + " given twice in one record");
    // A null comes with kNone and neither sets nor contradicts a kind; the first real value fixes
    // kind and decimals, which are written once per column, not per value.
    if (kind != EKind::kNone) {
        if (column.m_kind == EKind::kNone) {
            column.m_kind = kind;
            column.m_decimals = decimals;
        } else if (column.m_kind != kind || column.m_decimals != decimals) {
            throw std::logic_error("report field " + column.m_name + " changes its kind");
        }
    }
    return column;
}

std::int64_t CPageData::Intern(std::string_view text)
{
    // The vector starts with a null entry, so the first text gets index 1. Its pointers to the
    // keys stay valid as the map grows, since an unordered_map rehash does not move its elements.
    const auto [found, added] = m_mapStrings.emplace(std::string(text), static_cast<std::int64_t>(m_vecStrings.size()));
    if (added)
        m_vecStrings.push_back(&found->first);
    return found->second;
}

void CPageData::Null(std::string_view name) { Put(name, EKind::kNone, kNull); }
void CPageData::Integer(std::string_view name, std::int64_t value) { Put(name, EKind::kInteger, value); }
void CPageData::Text(std::string_view name, std::string_view value) { Put(name, EKind::kText, Intern(value)); }

void CPageData::Decimal(std::string_view name, std::int64_t scaled, std::uint8_t decimals)
{
    Column(name, EKind::kDecimal, decimals).m_values.push_back(scaled);
}

template <typename Write> void CPageData::PutJson(std::string_view name, Write&& write)
{
    Put(name, EKind::kJson, Intern(JsonValue(m_json, write)));
}

void CPageData::Texts(std::string_view name, const std::vector<std::string>& values)
{
    PutJson(name, [&values](IRecordFields& json) { json.Texts("", values); });
}

void CPageData::Integers(std::string_view name, const std::vector<std::int64_t>& values)
{
    PutJson(name, [&values](IRecordFields& json) { json.Integers("", values); });
}

void CPageData::TextCounts(std::string_view name, const TTextCounts& counts)
{
    PutJson(name, [&counts](IRecordFields& json) { json.TextCounts("", counts); });
}

void CPageData::IntegerCounts(std::string_view name, const std::map<std::int64_t, std::uint64_t>& counts)
{
    PutJson(name, [&counts](IRecordFields& json) { json.IntegerCounts("", counts); });
}

void CPageData::DirectionCounts(std::string_view name, const TDirectionCounts& counts)
{
    PutJson(name, [&counts](IRecordFields& json) { json.DirectionCounts("", counts); });
}

// A column as [name, kind, differenced, values]; a decimal's kind carries its decimals
// ("d6"). A differenced column holds each value as its difference from the previous one
// that is not null, which keeps capture times and frame numbers short; a column is
// differenced only where that is shorter.
std::vector<std::int64_t> CPageData::StringOrder(std::vector<const std::string*>& strings) const
{
    // 0 marks a string not placed yet, which works because new indices start at 1, after the null
    // entry.
    std::vector<std::int64_t> order(m_vecStrings.size(), 0);
    strings.assign(1, nullptr);
    for (const CFile& file : m_files) {
        for (const CColumn& column : file.m_columns) {
            if (column.m_kind != EKind::kText && column.m_kind != EKind::kJson)
                continue;
            for (const std::int64_t value : column.m_values) {
                if (value == kNull || order[static_cast<std::size_t>(value)] != 0)
                    continue;
                order[static_cast<std::size_t>(value)] = static_cast<std::int64_t>(strings.size());
                strings.push_back(m_vecStrings[static_cast<std::size_t>(value)]);
            }
        }
    }
    return order;
}

void CPageData::AppendColumn(CTextBuffer& out, const CColumn& column, const std::vector<std::int64_t>& order) const
{
    bool differenced = false;
    if (column.m_kind == EKind::kInteger || column.m_kind == EKind::kDecimal) {
        std::size_t plain = 0, difference = 0;
        std::int64_t previous = 0;
        // Measures both spellings: 1000, 1001, 1003 take 12 characters plain and 6 as 1000, 1, 2,
        // so they are differenced. A tie stays plain.
        for (const std::int64_t value : column.m_values) {
            if (value == kNull)
                continue;
            plain += Width(value);
            difference += Width(value - previous);
            previous = value;
        }
        differenced = difference < plain;
    }
    CTextBuffer scratch;
    out.Push('[');
    AppendScriptSafeString(out, column.m_name, scratch);
    out.Append(",\"");
    out.Push(static_cast<char>(column.m_kind));
    if (column.m_kind == EKind::kDecimal)
        AppendJsonUnsigned(out, column.m_decimals);
    out.Append(differenced ? "\",1,[" : "\",0,[");
    const bool indexed = column.m_kind == EKind::kText || column.m_kind == EKind::kJson;
    std::int64_t previous = 0;
    for (std::size_t i = 0; i < column.m_values.size(); ++i) {
        if (i != 0)
            out.Push(',');
        const std::int64_t value = column.m_values[i];
        if (value == kNull) {
            // Index 0 of the string table is null, and shorter to write.
            out.Append(indexed ? "0" : "null");
            // `previous` is left alone, so 10, null, 12 is written differenced as 10, null, 2.
            continue;
        }
        if (indexed)
            AppendJsonInteger(out, order[static_cast<std::size_t>(value)]);
        else
            AppendJsonInteger(out, differenced ? value - previous : value);
        previous = value;
    }
    out.Append("]]");
}

void CPageData::Append(CTextBuffer& out, const CPageRun& run) const
{
    CTextBuffer scratch;
    out.Append("{\"v\":1,\"run\":{\"inputs\":");
    AppendNameList(out, run.m_vecInputs, scratch);
    out.Append(",\"arguments\":");
    AppendNameList(out, run.m_vecArguments, scratch);
    out.Append(",\"messages\":");
    AppendJsonUnsigned(out, run.m_messages);
    out.Append(",\"frames\":");
    AppendJsonUnsigned(out, run.m_frames);
    out.Append(",\"decoder\":");
    CJsonRecordLine json;
    AppendScriptSafe(out, JsonValue(json, [&run](IRecordFields& fields) { fields.TextCounts("", run.m_mapDecoder); }));
    out.Append("},\"files\":{");
    std::vector<const std::string*> strings;
    // The columns below write indices from `order` and the table at the end follows `strings`, so
    // both must come from the same call.
    const std::vector<std::int64_t> order = StringOrder(strings);
    for (std::size_t f = 0; f < kReportFileCount; ++f) {
        if (f != 0)
            out.Push(',');
        AppendScriptSafeString(out, kReportFileStems[f], scratch);
        out.Append(":{\"n\":");
        AppendJsonUnsigned(out, m_files[f].m_records);
        out.Append(",\"columns\":[");
        for (std::size_t c = 0; c < m_files[f].m_columns.size(); ++c) {
            if (c != 0)
                out.Push(',');
            AppendColumn(out, m_files[f].m_columns[c], order);
        }
        out.Append("]}");
    }
    out.Append("},\"strings\":[null");
    for (std::size_t i = 1; i < strings.size(); ++i) {
        out.Push(',');
        AppendScriptSafeString(out, *strings[i], scratch);
    }
    out.Append("]}");
}
