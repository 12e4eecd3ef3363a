#include "CJsonLineFields.h"

#include "JsonText.h"

namespace {

char* WriteQuotedInteger(char* at, std::int64_t value)
{
    *at++ = '"';
    at = WriteJsonInteger(at, value);
    *at++ = '"';
    return at;
}

void AppendKey(CTextBuffer& out, const std::string& key) { AppendJsonString(out, key); }
void AppendKey(CTextBuffer& out, std::int64_t key)
{
    out.AppendWritten(kJsonIntegerBytes + 2, [key](char* at) { return WriteQuotedInteger(at, key); });
}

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

void CJsonLineFields::SpellRepeated(std::string_view value)
{
    m_strRepeated.assign(value.data(), value.size());
    m_repeatedJson.Clear();
    AppendJsonString(m_repeatedJson, value);
}

void CJsonLineFields::SpellQuoted(std::int64_t value)
{
    m_quoted = value;
    m_quotedJson.Clear();
    m_quotedJson.AppendWritten(kJsonIntegerBytes + 2, [value](char* at) { return WriteQuotedInteger(at, value); });
}

void CJsonLineFields::SpellSecond(std::int64_t second)
{
    m_second = second;
    m_secondDigits.Clear();
    AppendJsonInteger(m_secondDigits, second);
    m_secondDigits.Push('.');
}

void CJsonLineFields::OtherDecimal(std::string_view name, std::int64_t scaled, std::uint8_t decimals)
{
    Field(name, kJsonIntegerBytes + decimals + 2,
          [scaled, decimals](char* at) { return WriteJsonDecimal(at, scaled, decimals); });
}

void CJsonLineFields::Text(std::string_view name, std::string_view value)
{
    Name(name);
    AppendJsonString(*m_pLine, value);
}

void CJsonLineFields::Texts(std::string_view name, const std::vector<std::string>& values)
{
    Name(name);
    AppendArray(*m_pLine, values, [](CTextBuffer& out, const std::string& value) { AppendJsonString(out, value); });
}

void CJsonLineFields::Integers(std::string_view name, const std::vector<std::int64_t>& values)
{
    Name(name);
    AppendArray(*m_pLine, values, [](CTextBuffer& out, std::int64_t value) { AppendJsonInteger(out, value); });
}

template <typename Map> void CJsonLineFields::AppendCounts(const Map& counts)
{
    CTextBuffer& line = *m_pLine;
    line.Push('{');
    bool first = true;
    for (const auto& [key, count] : counts) {
        if (!first)
            line.Append(", ");
        first = false;
        AppendKey(line, key);
        line.AppendWritten(kJsonIntegerBytes + 2, [count = count](char* at) {
            *at++ = ':';
            *at++ = ' ';
            return WriteJsonUnsigned(at, count);
        });
    }
    line.Push('}');
}

void CJsonLineFields::TextCounts(std::string_view name, const TTextCounts& counts)
{
    Name(name);
    AppendCounts(counts);
}

void CJsonLineFields::IntegerCounts(std::string_view name, const std::map<std::int64_t, std::uint64_t>& counts)
{
    Name(name);
    AppendCounts(counts);
}

void CJsonLineFields::DirectionCounts(std::string_view name, const TDirectionCounts& counts)
{
    Name(name);
    CTextBuffer& line = *m_pLine;
    line.Push('{');
    bool first = true;
    for (std::size_t direction = 0; direction < counts.size(); ++direction) {
        const auto& byIndication = counts[direction];
        if (byIndication.empty())
            continue;
        if (!first)
            line.Append(", ");
        first = false;
        // The directions' names are plain words.
        const std::string_view word = kReportDirectionNames[direction];
        line.AppendWritten(word.size() + 4, [word](char* at) {
            at = WriteQuotedWord(at, word);
            *at++ = ':';
            *at++ = ' ';
            return at;
        });
        AppendCounts(byIndication);
    }
    line.Push('}');
}
