/*
 * Spells a record as a JSON object at the end of m_line, between StartLine's brace and EndLine's.
 * A field goes through Field, which reserves room for name and value at once, or through Name,
 * followed by appends for values whose length is not known beforehand. WriteName is behind both
 * and keeps m_bFirst, the state that places the commas. The second of the latest time and the
 * latest repeated text are kept spelt from record to record. CJsonLineFields has to give the same
 * bytes, so a change of spelling here belongs there too.
 */
#include "CJsonRecordLine.h"

#include <cstring>
#include <string>

#include "JsonText.h"

namespace {

// What a field's name adds to it: `, "` and `": `.
constexpr std::size_t kNameBytes = 6;

// A word of the report's own (a field's name, a state, a direction) quoted: nothing in it needs escaping.
char* WriteQuotedWord(char* at, std::string_view word)
{
    *at++ = '"';
    CopyShort(at, word.data(), word.size());
    at += word.size();
    *at++ = '"';
    return at;
}

char* WriteQuotedInteger(char* at, std::int64_t value)
{
    *at++ = '"';
    at = WriteJsonInteger(at, value);
    *at++ = '"';
    return at;
}

void AppendKey(CTextBuffer& out, const std::string& key) { AppendJsonString(out, key); }
// JSON allows only strings as an object's keys, so an integer key is quoted.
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

void CJsonRecordLine::StartLine()
{
    m_line.Push('{');
    m_bFirst = true;
}

void CJsonRecordLine::EndLine() { m_line.Append("}\n"); }

// To be called once a field, since it clears m_bFirst: after StartLine the name "a" gives "a": and
// the next, "b", gives , "b": with the comma.
char* CJsonRecordLine::WriteName(char* at, std::string_view name)
{
    // Field names are the report's own plain words: nothing in them needs escaping.
    if (!m_bFirst) {
        *at++ = ',';
        *at++ = ' ';
    }
    m_bFirst = false;
    at = WriteQuotedWord(at, name);
    *at++ = ':';
    *at++ = ' ';
    return at;
}

// `most` must be an upper bound for what `value` writes, as the writers do not check for room.
// WriteName runs first, being the argument of `value`, and returns where the value begins.
template <typename Value> void CJsonRecordLine::Field(std::string_view name, std::size_t most, Value&& value)
{
    m_line.AppendWritten(name.size() + kNameBytes + most, [&](char* at) { return value(WriteName(at, name)); });
}

// Leaves the line ending in the colon and space; the caller must append a value next.
void CJsonRecordLine::Name(std::string_view name)
{
    Field(name, 0, [](char* at) { return at; });
}

void CJsonRecordLine::Word(std::string_view name, std::string_view value)
{
    Field(name, value.size() + 2, [value](char* at) { return WriteQuotedWord(at, value); });
}

void CJsonRecordLine::Null(std::string_view name)
{
    constexpr std::string_view kNull = "null";
    Field(name, kNull.size(), [kNull](char* at) {
        std::memcpy(at, kNull.data(), kNull.size());
        return at + kNull.size();
    });
}

void CJsonRecordLine::Integer(std::string_view name, std::int64_t value)
{
    Field(name, kJsonIntegerBytes, [value](char* at) { return WriteJsonInteger(at, value); });
}

void CJsonRecordLine::Decimal(std::string_view name, std::int64_t scaled, std::uint8_t decimals)
{
    constexpr std::int64_t kPerSecond = 1000000;
    // Negative values cannot take the path below: -500000 / 1000000 is 0, which loses the sign,
    // and the negative remainder would wrap when cast to unsigned.
    if (decimals != kMicrosecondDecimals || scaled < 0) {
        Field(name, kJsonIntegerBytes + decimals + 2,
              [scaled, decimals](char* at) { return WriteJsonDecimal(at, scaled, decimals); });
        return;
    }
    // Times: record after record in the same second, whose digits are written once.
    const std::int64_t second = scaled / kPerSecond;
    // The size is checked because m_second alone cannot tell whether digits were ever written: a
    // time within second 0 could match it while the buffer is still empty.
    if (second != m_second || m_secondDigits.Size() == 0) {
        m_second = second;
        m_secondDigits.Clear();
        AppendJsonInteger(m_secondDigits, second);
        m_secondDigits.Push('.');
    }
    const std::string_view digits = m_secondDigits.View();
    // With 12345678 the kept digits are "12." and the remainder 345678 follows. The fraction has a
    // fixed width, so a remainder of 5 is written as 000005.
    Field(name, digits.size() + kMicrosecondDecimals, [&](char* at) {
        CopyShort(at, digits.data(), digits.size());
        return WriteFixedDigits(at + digits.size(), static_cast<std::uint32_t>(scaled % kPerSecond),
                                kMicrosecondDecimals);
    });
}

void CJsonRecordLine::Text(std::string_view name, std::string_view value)
{
    Name(name);
    AppendJsonString(m_line, value);
}

void CJsonRecordLine::RepeatedText(std::string_view name, std::string_view value)
{
    // An empty text is spelt as two quotes, so size 0 means that nothing has been kept yet.
    // Without that check a first empty value would equal the empty m_strRepeated and be written as
    // no value at all.
    if (m_repeatedJson.Size() == 0 || value != m_strRepeated) {
        m_strRepeated.assign(value.data(), value.size());
        m_repeatedJson.Clear();
        AppendJsonString(m_repeatedJson, value);
    }
    const std::string_view json = m_repeatedJson.View();
    Field(name, json.size(), [json](char* at) {
        CopyShort(at, json.data(), json.size());
        return at + json.size();
    });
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

// Takes text and integer keys alike, as the AppendKey overloads choose the spelling. No counts
// give {}.
template <typename Map> void CJsonRecordLine::AppendCounts(const Map& counts)
{
    m_line.Push('{');
    bool first = true;
    for (const auto& [key, count] : counts) {
        if (!first)
            m_line.Append(", ");
        first = false;
        AppendKey(m_line, key);
        m_line.AppendWritten(kJsonIntegerBytes + 2, [count = count](char* at) {
            *at++ = ':';
            *at++ = ' ';
            return WriteJsonUnsigned(at, count);
        });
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
        // Skipped before the comma is decided, so that an empty direction leaves no stray
        // separator; if all are empty the value is {}.
        if (byIndication.empty())
            continue;
        if (!first)
            m_line.Append(", ");
        first = false;
        // The directions' names are plain words.
        const std::string_view word = kReportDirectionNames[direction];
        // The 4 are the two quotes, the colon and the space.
        m_line.AppendWritten(word.size() + 4, [word](char* at) {
            at = WriteQuotedWord(at, word);
            *at++ = ':';
            *at++ = ' ';
            return at;
        });
        AppendCounts(byIndication);
    }
    m_line.Push('}');
}
