#include "CJsonRecordLine.h"

#include <cstring>
#include <string>

#include "JsonText.h"

namespace {

void AppendKey(CTextBuffer& out, const std::string& key) { AppendJsonString(out, key); }
void AppendKey(CTextBuffer& out, std::int64_t key) { AppendJsonString(out, std::to_string(key)); }

// A JSON array of the values, each appended by `append`.
template <typename Values, typename Append> void AppendArray(CTextBuffer& out, const Values& values, Append append)
{
    out.Push('[');
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i != 0)
            out.Append(", ");
        append(out, values[i]);
    }
    out.Push(']');
}

} // namespace

void CJsonRecordLine::StartLine()
{
    m_line.Push('{');
    m_bFirst = true;
}

void CJsonRecordLine::EndLine() { m_line.Append("}\n"); }

// `, "text": ` or `"text": `, or the quoted text alone: one reservation, one copy.
void CJsonRecordLine::AppendQuoted(std::string_view text, bool comma, bool colon)
{
    m_line.AppendWritten(text.size() + 6, [&](char* at) {
        if (comma) {
            *at++ = ',';
            *at++ = ' ';
        }
        *at++ = '"';
        std::memcpy(at, text.data(), text.size());
        at += text.size();
        *at++ = '"';
        if (colon) {
            *at++ = ':';
            *at++ = ' ';
        }
        return at;
    });
}

void CJsonRecordLine::Name(std::string_view name)
{
    // Field names are the report's own plain words: nothing in them needs escaping.
    AppendQuoted(name, !m_bFirst, true);
    m_bFirst = false;
}

void CJsonRecordLine::Word(std::string_view name, std::string_view value)
{
    Name(name);
    AppendQuoted(value, false, false);
}

void CJsonRecordLine::Null(std::string_view name)
{
    Name(name);
    m_line.Append("null");
}

void CJsonRecordLine::Integer(std::string_view name, std::int64_t value)
{
    Name(name);
    AppendJsonInteger(m_line, value);
}

void CJsonRecordLine::Decimal(std::string_view name, std::int64_t scaled, std::uint8_t decimals)
{
    Name(name);
    AppendJsonDecimal(m_line, scaled, decimals);
}

void CJsonRecordLine::Text(std::string_view name, std::string_view value)
{
    Name(name);
    AppendJsonString(m_line, value);
}

void CJsonRecordLine::Texts(std::string_view name, const std::vector<std::string>& values)
{
    Name(name);
    AppendArray(m_line, values, [](CTextBuffer& out, const std::string& value) { AppendJsonString(out, value); });
}

void CJsonRecordLine::Integers(std::string_view name, const std::vector<std::int64_t>& values)
{
    Name(name);
    AppendArray(m_line, values, [](CTextBuffer& out, std::int64_t value) { AppendJsonInteger(out, value); });
}

template <typename Map> void CJsonRecordLine::AppendCounts(const Map& counts)
{
    m_line.Push('{');
    bool first = true;
    for (const auto& [key, count] : counts) {
        if (!first)
            m_line.Append(", ");
        first = false;
        AppendKey(m_line, key);
        m_line.Append(": ");
        AppendJsonUnsigned(m_line, count);
    }
    m_line.Push('}');
}

void CJsonRecordLine::TextCounts(std::string_view name, const TTextCounts& counts)
{
    Name(name);
    AppendCounts(counts);
}

void CJsonRecordLine::IntegerCounts(std::string_view name, const std::map<std::int64_t, std::uint64_t>& counts)
{
    Name(name);
    AppendCounts(counts);
}

void CJsonRecordLine::DirectionCounts(std::string_view name, const TDirectionCounts& counts)
{
    Name(name);
    m_line.Push('{');
    bool first = true;
    for (std::size_t direction = 0; direction < counts.size(); ++direction) {
        const auto& byIndication = counts[direction];
        if (byIndication.empty())
            continue;
        if (!first)
            m_line.Append(", ");
        first = false;
        AppendJsonString(m_line, kReportDirectionNames[direction]);
        m_line.Append(": ");
        AppendCounts(byIndication);
    }
    m_line.Push('}');
}
