/*
 * Spells the JSON values that CJsonLineFields does not write inline, and refills its kept
 * spellings. Where a value's length has a bound, name and value go into one reservation through
 * Field. Where escaping makes the length unknown beforehand, Name writes the name and the value is
 * appended after it. Either way the name goes first, as that step also settles the comma between
 * fields.
 */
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

// What one count adds to an object at most: `, "key": count`.
constexpr std::size_t kCountBytes = 6 + 2 * kJsonIntegerBytes;

// Counts by an integer as a JSON object, {"key": count, ...}, at `at`; where it ends. At most
// 2 + counts.size() * kCountBytes bytes.
template <typename Counts> char* WriteIntegerCounts(char* at, const Counts& counts)
{
    *at++ = '{';
    bool first = true;
    for (const auto& [key, count] : counts) {
        if (!first) {
            *at++ = ',';
            *at++ = ' ';
        }
        first = false;
        at = WriteQuotedInteger(at, key);
        *at++ = ':';
        *at++ = ' ';
        at = WriteJsonUnsigned(at, count);
    }
    *at++ = '}';
    return at;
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

// Text and spelling are replaced together, as RepeatedText compares with the one and writes the
// other.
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

// Keeps the point with the digits, so that Decimal adds just the fraction: 12345678 microseconds
// are the kept "12." and then 345678.
void CJsonLineFields::SpellSecond(std::int64_t second)
{
    m_second = second;
    m_secondDigits.Clear();
    AppendJsonInteger(m_secondDigits, second);
    m_secondDigits.Push('.');
}

// The bound grows with `decimals` because a small value is filled up with zeros: 5 with 3 decimals
// is 0.005.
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

void CJsonLineFields::AppendTextCounts(const TTextCounts& counts)
{
    CTextBuffer& line = *m_pLine;
    line.Push('{');
    bool first = true;
    for (const auto& [key, count] : counts) {
        if (!first)
            line.Append(", ");
        first = false;
        AppendJsonString(line, key);
        // The init-capture is needed because C++17 does not let a lambda capture a structured
        // binding by its name.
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
    AppendTextCounts(counts);
}

void CJsonLineFields::IntegerCounts(std::string_view name, const std::map<std::int64_t, std::uint64_t>& counts)
{
    Field(name, 2 + counts.size() * kCountBytes, [&counts](char* at) { return WriteIntegerCounts(at, counts); });
}

void CJsonLineFields::DirectionCounts(std::string_view name, const TDirectionCounts& counts)
{
    // The whole object in one reservation: `"direction": {...}, ` a direction at most.
    constexpr std::size_t kDirectionBytes = 2 + 4 + 2;
    // Starts with the outer braces. A direction then adds 8 bytes for its separator, quotes,
    // colon, space and inner braces, its name's length and kCountBytes a count: "uplink" with two
    // counts adds 14 + 2 * kCountBytes. Directions without counts are reckoned too though nothing
    // is written for them, so the sum is an upper bound.
    std::size_t most = 2;
    for (std::size_t direction = 0; direction < counts.size(); ++direction)
        most += kDirectionBytes + std::char_traits<char>::length(kReportDirectionNames[direction]) +
                counts[direction].size() * kCountBytes;
    Field(name, most, [&counts](char* at) {
        *at++ = '{';
        bool first = true;
        for (std::size_t direction = 0; direction < counts.size(); ++direction) {
            const auto& byIndication = counts[direction];
            if (byIndication.empty())
                continue;
            if (!first) {
                *at++ = ',';
                *at++ = ' ';
            }
            first = false;
            // The directions' names are plain words.
            at = WriteQuotedWord(at, kReportDirectionNames[direction]);
            *at++ = ':';
            *at++ = ' ';
            at = WriteIntegerCounts(at, byIndication);
        }
        *at++ = '}';
        return at;
    });
}
