/*
 * Parses one JSON record per line in a single forward pass and reports each field to an
 * IRecordFields as soon as its value is read. ReadFirst walks the fields, ReadValue picks a reader
 * by the value's first character, and these share the cursor m_at over m_line. Failures return
 * false up the call chain while Fail keeps the message, so a failed record may already have
 * delivered some fields. Only the shapes handled here are accepted: texts, numbers, null, flat
 * lists and objects of counts.
 */
#include "CJsonRecordReader.h"

#include <limits>
#include <map>

namespace {

// Ten to the 18th still fits a signed 64-bit integer, so a scale of this many decimals can be
// expressed in one.
constexpr std::uint8_t kMaxDecimals = 18;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Picks the shortest UTF-8 form by range and spreads the code's bits over it, six per continuation
// byte: 0x20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, std::uint32_t code)
{
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

// The key as the writer spells an integer key (std::to_string): then its value.
bool CanonicalInteger(const std::string& key, std::int64_t& value)
{
    // Nineteen digits reach at most 9999999999999999999, which fits 64 unsigned bits, so the sum
    // below cannot wrap before its range check.
    if (key.empty() || key.size() > 19)
        return false;
    std::size_t at = key[0] == '-' ? 1 : 0;
    // Refuses a lone "-" and leading zeros. "07" and "7" would otherwise land on the same integer
    // key and one count would be lost.
    if (at == key.size() || (key[at] == '0' && key.size() > at + 1))
        return false;
    std::uint64_t magnitude = 0;
    for (; at < key.size(); ++at) {
        if (!IsDigit(key[at]))
            return false;
        magnitude = magnitude * 10 + static_cast<std::uint64_t>(key[at] - '0');
    }
    if (magnitude > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return false;
    value = key[0] == '-' ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    // "-0" would collide with "0". `value` is already written by then, so it counts only when true
    // is returned.
    return key != "-0";
}

} // namespace

bool CJsonRecordReader::Read(std::string_view line, IRecordFields& fields, std::string& error)
{
    // The largest possible count and no stop at the marked field make ReadFirst check the line to
    // its end.
    return ReadFirst(line, std::numeric_limits<std::size_t>::max(), fields, error, false);
}

bool CJsonRecordReader::ParseNumber(std::string_view text, std::int64_t& scaled, std::uint8_t& decimals)
{
    // A separate reader keeps the parse apart from any record in progress. The whole text must be
    // a number: "1.50" gives 150 with 2 decimals, while "1.5 " is refused.
    CJsonRecordReader reader;
    reader.m_line = text;
    return reader.ReadNumber(scaled, decimals) && reader.m_at == text.size();
}

bool CJsonRecordReader::ReadFirst(std::string_view line, std::size_t count, IRecordFields& fields, std::string& error,
                                  bool toMarked)
{
    // SkipSpace passes over '\r' but not '\n', so the newline has to go first; a line ending in
    // "\r\n" then reads cleanly.
    if (!line.empty() && line.back() == '\n')
        line.remove_suffix(1);
    m_line = line;
    m_at = 0;
    m_strError.clear();
    m_bMarked = false;
    SkipSpace();
    bool ok = Take('{');
    SkipSpace();
    // An empty record {} skips the loop and succeeds without reporting a field.
    if (ok && !Take('}')) {
        std::size_t read = 0;
        do {
            SkipSpace();
            ok = ReadString(m_strName);
            SkipSpace();
            ok = ok && (Take(':') || Fail("expected ':' after a field name"));
            SkipSpace();
            // A value's own reading leaves the field name as it is.
            const std::size_t begin = m_at;
            ok = ok && ReadValue(m_strName, fields);
            if (ok && !m_strMarked.empty() && m_strName == m_strMarked) {
                // The marked range covers the value as written, quotes included, from its first
                // character to one past its last. If the name repeats, a full read keeps the last
                // range.
                m_bMarked = true;
                m_markedBegin = begin;
                m_markedEnd = m_at;
            }
            SkipSpace();
            // Stopping early leaves the rest of the line unchecked: with a count of 1, {"a":1,oops
            // succeeds.
            if (ok && (++read == count || (toMarked && m_bMarked))) {
                error.clear();
                return true;
            }
        } while (ok && Take(','));
        // After a comma the loop demands another name, so {"a":1,} fails in ReadString and not
        // here.
        ok = ok && (Take('}') || Fail("expected ',' or '}' after a field"));
    } else if (!ok) {
        Fail("a record begins with '{'");
    }
    SkipSpace();
    if (ok && m_at != m_line.size())
        ok = Fail("text after the record");
    error = m_strError;
    return ok;
}

bool CJsonRecordReader::Fail(const char* what)
{
    // The first failure wins. Callers may call Fail again with a broader message on the way out,
    // and the innermost cause and its position survive. The position is reported counting from 1.
    if (m_strError.empty())
        m_strError = std::string(what) + " (at character " + std::to_string(m_at + 1) + ")";
    return false;
}

void CJsonRecordReader::SkipSpace()
{
    while (m_at < m_line.size() && (m_line[m_at] == ' ' || m_line[m_at] == '\t' || m_line[m_at] == '\r'))
        ++m_at;
}

bool CJsonRecordReader::Take(char c)
{
    // The cursor moves only on a match, so a caller can try one character and then another at the
    // same place.
    if (m_at < m_line.size() && m_line[m_at] == c) {
        ++m_at;
        return true;
    }
    return false;
}

bool CJsonRecordReader::ReadHex4(std::uint32_t& value)
{
    value = 0;
    // The cursor advances with each digit, so on a bad one it still points there and the error
    // names that character. "20AC" builds up as 0x2, 0x20, 0x20A, 0x20AC.
    for (int i = 0; i < 4; ++i, ++m_at) {
        if (m_at >= m_line.size())
            return Fail("a \\u escape is cut short");
        const char c = m_line[m_at];
        const std::uint32_t digit = IsDigit(c)               ? static_cast<std::uint32_t>(c - '0')
                                    : (c >= 'a' && c <= 'f') ? static_cast<std::uint32_t>(c - 'a' + 10)
                                    : (c >= 'A' && c <= 'F') ? static_cast<std::uint32_t>(c - 'A' + 10)
                                                             : 16;
        if (digit == 16)
            return Fail("a \\u escape needs four hexadecimal digits");
        value = value * 16 + digit;
    }
    return true;
}

bool CJsonRecordReader::ReadString(std::string& out)
{
    out.clear();
    if (!Take('"'))
        return Fail("expected a string");
    while (m_at < m_line.size()) {
        // The plain run up to the next quote or escape goes in at once.
        std::size_t plain = m_at;
        while (plain < m_line.size() && m_line[plain] != '"' && m_line[plain] != '\\')
            ++plain;
        out.append(m_line.data() + m_at, plain - m_at);
        m_at = plain;
        if (m_at == m_line.size())
            break;
        // Only a quote or a backslash can stand here. Either is consumed; the quote ends the
        // string, the backslash goes on to its escape.
        if (m_line[m_at++] == '"')
            return true;
        if (m_at >= m_line.size())
            break;
        const char escaped = m_line[m_at++];
        switch (escaped) {
        case '"':
        case '\\':
        case '/':
            out.push_back(escaped);
            break;
        case 'b':
            out.push_back('\b');
            break;
        case 'f':
            out.push_back('\f');
            break;
        case 'n':
            out.push_back('\n');
            break;
        case 'r':
            out.push_back('\r');
            break;
        case 't':
            out.push_back('\t');
            break;
        case 'u': {
            std::uint32_t code = 0;
            if (!ReadHex4(code))
                return false;
            // A high surrogate and its low one are one character.
            if (code >= 0xD800 && code < 0xDC00 && m_line.substr(m_at, 2) == "\\u") {
                m_at += 2;
                std::uint32_t low = 0;
                if (!ReadHex4(low))
                    return false;
                // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 =
                // 0x1F600.
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            }
            AppendUtf8(out, code);
            break;
        }
        default:
            // Steps back so that the reported position is that of the escape letter.
            --m_at;
            return Fail("an unknown escape in a string");
        }
    }
    return Fail("a string runs to the end of the line");
}

// Reads digits into one integer and counts those after the point: -12.50 gives scaled -1250 and
// decimals 2. Exponents are not read; the cursor stops at the 'e' and the caller rejects what
// follows.
bool CJsonRecordReader::ReadNumber(std::int64_t& scaled, std::uint8_t& decimals)
{
    const bool negative = Take('-');
    std::uint64_t magnitude = 0;
    decimals = 0;
    bool any = false;
    bool point = false;
    constexpr std::uint64_t kLimit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    while (m_at < m_line.size()) {
        const char c = m_line[m_at];
        // A point counts only after a digit and only once, so ".5" is refused and a second point
        // ends the number.
        if (c == '.' && !point && any) {
            point = true;
            ++m_at;
            continue;
        }
        if (!IsDigit(c))
            break;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Tests before multiplying, so the magnitude never passes the limit. At 922337203685477580
        // a further 7 is accepted and gives exactly the signed maximum, while an 8 is refused.
        if (magnitude > (kLimit - digit) / 10 || (point && decimals == kMaxDecimals))
            return Fail("a number beyond 64 bits");
        magnitude = magnitude * 10 + digit;
        decimals = static_cast<std::uint8_t>(decimals + (point ? 1 : 0));
        any = true;
        ++m_at;
    }
    // Catches values with no digit at all, such as true or a lone '-', and a point with nothing
    // after it, such as "1.".
    if (!any || (point && decimals == 0))
        return Fail("expected a value");
    scaled = negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    if (!point)
        decimals = std::numeric_limits<std::uint8_t>::max(); // an integer
    return true;
}

bool CJsonRecordReader::ReadUnsigned(std::uint64_t& value)
{
    std::int64_t scaled = 0;
    std::uint8_t decimals = 0;
    if (!ReadNumber(scaled, decimals))
        return false;
    // Even 5.0 is refused, as the point alone makes it a decimal.
    if (decimals != std::numeric_limits<std::uint8_t>::max() || scaled < 0)
        return Fail("a count is a whole number, 0 or more");
    value = static_cast<std::uint64_t>(scaled);
    return true;
}

bool CJsonRecordReader::ReadValue(std::string_view name, IRecordFields& fields)
{
    if (m_at >= m_line.size())
        return Fail("expected a value");
    const char c = m_line[m_at];
    if (c == 'n') {
        if (m_line.substr(m_at, 4) != "null")
            return Fail("expected a value");
        m_at += 4;
        fields.Null(name);
        return true;
    }
    if (c == '"') {
        // The text needs its own buffer: `name` views m_strName, and reading into that would
        // change the name under way. The next text value overwrites m_strText.
        if (!ReadString(m_strText))
            return false;
        fields.Text(name, m_strText);
        return true;
    }
    if (c == '[')
        return ReadArray(name, fields);
    if (c == '{')
        return ReadObject(name, fields);
    std::int64_t scaled = 0;
    std::uint8_t decimals = 0;
    if (!ReadNumber(scaled, decimals))
        return false;
    if (decimals == std::numeric_limits<std::uint8_t>::max())
        fields.Integer(name, scaled);
    else
        fields.Decimal(name, scaled, decimals);
    return true;
}

bool CJsonRecordReader::ReadArray(std::string_view name, IRecordFields& fields)
{
    Take('[');
    // Both buffers are members reused by every list, so leftovers of the previous one must go
    // first. Their emptiness also tells below which kind this list is.
    m_vecTexts.clear();
    m_vecIntegers.clear();
    SkipSpace();
    if (!Take(']')) {
        do {
            SkipSpace();
            if (m_at < m_line.size() && m_line[m_at] == '"') {
                if (!m_vecIntegers.empty())
                    return Fail("a list mixes texts and numbers");
                // The element is added before it is read, so even an empty text marks the list as
                // one of texts.
                m_vecTexts.emplace_back();
                if (!ReadString(m_vecTexts.back()))
                    return false;
            } else {
                std::int64_t value = 0;
                std::uint8_t decimals = 0;
                if (!m_vecTexts.empty())
                    return Fail("a list mixes texts and numbers");
                if (!ReadNumber(value, decimals))
                    return false;
                if (decimals != std::numeric_limits<std::uint8_t>::max())
                    return Fail("a list holds texts or integers");
                m_vecIntegers.push_back(value);
            }
            SkipSpace();
        } while (Take(','));
        if (!Take(']'))
            return Fail("expected ',' or ']' in a list");
    }
    // An empty list shows no element type and is reported as integers.
    if (!m_vecTexts.empty())
        fields.Texts(name, m_vecTexts);
    else
        fields.Integers(name, m_vecIntegers);
    return true;
}

bool CJsonRecordReader::ReadIndicationCounts(TIndicationCounts& counts)
{
    SkipSpace();
    if (!Take('{'))
        return Fail("expected counts by indication");
    SkipSpace();
    // An empty object is valid and leaves `counts` as it was.
    if (Take('}'))
        return true;
    do {
        SkipSpace();
        std::string key;
        std::int64_t indication = 0;
        std::uint64_t count = 0;
        if (!ReadString(key))
            return false;
        // Keys must be in canonical form: "5" is accepted, "05" and "+5" are not.
        if (!CanonicalInteger(key, indication))
            return Fail("an indication is an integer");
        SkipSpace();
        if (!Take(':'))
            return Fail("expected ':' after a key");
        SkipSpace();
        if (!ReadUnsigned(count))
            return false;
        AddIndicationCount(counts, indication, count);
        SkipSpace();
    } while (Take(','));
    return Take('}') || Fail("expected ',' or '}' in counts");
}

// Reads an object of counts whose kind shows only while reading. A nested object means counts by
// direction; plain counts are collected both as texts and, while possible, as integers, and the
// choice falls at the end.
bool CJsonRecordReader::ReadObject(std::string_view name, IRecordFields& fields)
{
    Take('{');
    SkipSpace();
    TTextCounts texts;
    std::map<std::int64_t, std::uint64_t> integers;
    TDirectionCounts directions;
    bool byDirection = false;
    bool allIntegers = true;
    if (!Take('}')) {
        do {
            SkipSpace();
            std::string key;
            if (!ReadString(key))
                return false;
            SkipSpace();
            if (!Take(':'))
                return Fail("expected ':' after a key");
            SkipSpace();
            if (m_at < m_line.size() && m_line[m_at] == '{') {
                std::size_t direction = 0;
                while (direction < directions.size() && key != kReportDirectionNames[direction])
                    ++direction;
                if (direction == directions.size())
                    return Fail("counts by direction name downlink, undetermined or uplink");
                // A non-empty `texts` means plain counts came before. If the nested read fails
                // instead, its own message stands, because Fail keeps the first.
                if ((!byDirection && !texts.empty()) || !ReadIndicationCounts(directions[direction]))
                    return Fail("counts mix directions and plain counts");
                byDirection = true;
            } else {
                std::uint64_t count = 0;
                if (byDirection)
                    return Fail("counts mix directions and plain counts");
                if (!ReadUnsigned(count))
                    return false;
                std::int64_t integer = 0;
                // One key that is no canonical integer turns the whole object into text counts.
                // For {"200":3,"x":1} `integers` holds only 200 and is dropped, but `texts` has
                // both.
                if (allIntegers && CanonicalInteger(key, integer))
                    integers[integer] = count;
                else
                    allIntegers = false;
                // Filled for integer keys too, since a later key may still decide for texts. A
                // repeated key keeps its last count.
                texts[key] = count;
            }
            SkipSpace();
        } while (Take(','));
        if (!Take('}'))
            return Fail("expected ',' or '}' in counts");
    }
    // An empty object has neither direction nor text key, so it is reported as integer counts with
    // no entries.
    if (byDirection)
        fields.DirectionCounts(name, directions);
    else if (allIntegers)
        fields.IntegerCounts(name, integers);
    else
        fields.TextCounts(name, texts);
    return true;
}
