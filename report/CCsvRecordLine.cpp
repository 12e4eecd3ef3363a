/*
 * Builds a record's CSV row piece by piece in m_line. A field starts with Cell, which writes the
 * comma and, during the first row, the column's name; the value is appended after it. Lists and
 * counts are joined in m_cell first and then passed to Text, so that the joined text is quoted as
 * one cell. StartLine has to come before a row's fields and EndLine after them.
 */
#include "CCsvRecordLine.h"

#include <charconv>

#include "JsonText.h"

namespace {

bool NeedsQuotes(std::string_view text) { return text.find_first_of(",\";\r\n") != std::string_view::npos; }

void AppendKey(std::string& out, const std::string& key) { out += key; }
void AppendKey(std::string& out, std::int64_t key) { out += std::to_string(key); }

} // namespace

void CCsvRecordLine::StartLine() { m_bFirst = true; }

void CCsvRecordLine::EndLine()
{
    m_line.Append("\r\n");
    // The end of the first row closes the header: from then on Cell ignores the names it is given.
    if (!m_bHeaderDone) {
        m_header += "\r\n";
        m_bHeaderDone = true;
    }
}

void CCsvRecordLine::Cell(std::string_view name)
{
    // A flag tells the first cell, not the text so far: after a leading null the row is still
    // empty, yet the next cell needs its comma.
    if (!m_bFirst)
        m_line.Push(',');
    if (!m_bHeaderDone) {
        if (!m_bFirst)
            m_header.push_back(',');
        m_header += name;
    }
    m_bFirst = false;
}

void CCsvRecordLine::Quoted(std::string_view text)
{
    if (!NeedsQuotes(text)) {
        m_line.Append(text);
        return;
    }
    // For example, a"b becomes "a""b" when spelt here.
    m_line.Push('"');
    for (const char c : text) {
        if (c == '"')
            m_line.Push('"');
        m_line.Push(c);
    }
    m_line.Push('"');
}

void CCsvRecordLine::Null(std::string_view name) { Cell(name); }

void CCsvRecordLine::Integer(std::string_view name, std::int64_t value)
{
    Cell(name);
    m_line.Append(std::to_string(value));
}

void CCsvRecordLine::Decimal(std::string_view name, std::int64_t scaled, std::uint8_t decimals)
{
    Cell(name);
    AppendJsonDecimal(m_line, scaled, decimals);
}

void CCsvRecordLine::Text(std::string_view name, std::string_view value)
{
    Cell(name);
    Quoted(value);
}

// The value is appended as it is, so it must hold no comma, quote, ';' or line break.
void CCsvRecordLine::Word(std::string_view name, std::string_view value)
{
    Cell(name);
    m_line.Append(value);
}

void CCsvRecordLine::Texts(std::string_view name, const std::vector<std::string>& values)
{
    m_cell.clear();
    for (const std::string& value : values) {
        if (!m_cell.empty())
            m_cell.push_back(';');
        m_cell += value;
    }
    Text(name, m_cell);
}

void CCsvRecordLine::Integers(std::string_view name, const std::vector<std::int64_t>& values)
{
    m_cell.clear();
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i != 0)
            m_cell.push_back(';');
        m_cell += std::to_string(values[i]);
    }
    Text(name, m_cell);
}

// The ';' depends on what `out` holds already, so that DirectionCounts can call this once a
// direction and still get one list. With the prefix "uplink:", the counts {7: 3, 8: 1} add
// "uplink:7=3;uplink:8=1".
template <typename Map> void CCsvRecordLine::JoinCounts(std::string& out, const Map& counts, std::string_view prefix)
{
    for (const auto& [key, count] : counts) {
        if (!out.empty())
            out.push_back(';');
        out += prefix;
        AppendKey(out, key);
        out.push_back('=');
        out += std::to_string(count);
    }
}

void CCsvRecordLine::TextCounts(std::string_view name, const TTextCounts& counts)
{
    m_cell.clear();
    JoinCounts(m_cell, counts, {});
    Text(name, m_cell);
}

void CCsvRecordLine::IntegerCounts(std::string_view name, const std::map<std::int64_t, std::uint64_t>& counts)
{
    m_cell.clear();
    JoinCounts(m_cell, counts, {});
    Text(name, m_cell);
}

void CCsvRecordLine::DirectionCounts(std::string_view name, const TDirectionCounts& counts)
{
    // Cleared once, before the loop, as the directions share the cell; one without counts adds
    // nothing to it.
    m_cell.clear();
    for (std::size_t direction = 0; direction < counts.size(); ++direction)
        JoinCounts(m_cell, counts[direction], std::string(kReportDirectionNames[direction]) + ':');
    Text(name, m_cell);
}
