#include "sip/Sip.h"

#include <array>

namespace {

constexpr std::string_view kSipVersion = "SIP/2.0";
constexpr std::size_t kStatusCodeDigits = 3;

constexpr bool IsBlank(char c) { return c == ' ' || c == '\t'; }
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// SIP's case-insensitive names are ASCII: folded in line, not through the C library's locale.
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// A token character of RFC 3261, by a table: methods and CSeq lines are read a character at a time.
using CCharTable = std::array<bool, 256>;
constexpr CCharTable MakeTokenChars()
{
    CCharTable table{};
    for (unsigned c = 0; c < table.size(); ++c)
        table[c] = IsAsciiLetter(static_cast<char>(c)) || IsDigit(static_cast<char>(c));
    for (const char c : std::string_view("-.!%*_+`'~"))
        table[static_cast<unsigned char>(c)] = true;
    return table;
}
constexpr CCharTable kTokenChars = MakeTokenChars();
bool IsTokenChar(char c) { return kTokenChars[static_cast<unsigned char>(c)]; }

// Whether a line may be one of the headers DecodeSip reads, by its first two characters: Call-ID,
// CSeq, From, To, Reason, and the compact i, f, t before their colon. Most other lines are passed
// over without a look for their colon.
bool MayBeReadHeader(std::string_view line)
{
    const char second = line.size() > 1 ? AsciiLower(line[1]) : '\0';
    switch (AsciiLower(line.front())) {
    case 'c':
        return second == 'a' || second == 's';
    case 'f':
        return second == 'r' || !IsTokenChar(second);
    case 't':
        return second == 'o' || !IsTokenChar(second);
    case 'i':
        return !IsTokenChar(second);
    case 'r':
        return second == 'e';
    default:
        return false;
    }
}

// Whether `text` is `name` but for the case of its letters. A letter of `name` is met by the same
// letter in either case, the only bytes that share its bits but for 0x20; any other byte only by itself.
bool EqualsIgnoringCase(std::string_view text, std::string_view name)
{
    if (text.size() != name.size())
        return false;
    constexpr char kCaseBit = 0x20;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char wanted = name[i];
        const char mask = IsAsciiLetter(wanted) ? kCaseBit : 0;
        if ((text[i] | mask) != (wanted | mask))
            return false;
    }
    return true;
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Splits off the leading run of characters that pass `accept`.
template <class F> std::string_view TakeWhile(std::string_view& text, F accept)
{
    std::size_t length = 0;
    while (length < text.size() && accept(text[length]))
        ++length;
    const std::string_view taken = text.substr(0, length);
    text.remove_prefix(length);
    return taken;
}

// Lines end in CRLF or, leniently, a bare LF. Splits off the next line without its end.
std::string_view NextLine(std::string_view& text)
{
    const std::size_t lineFeed = text.find('\n');
    std::string_view line = text.substr(0, lineFeed);
    text.remove_prefix(lineFeed == std::string_view::npos ? text.size() : lineFeed + 1);
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line;
}

// A decimal number that fits 32 bits.
bool ParseU32(std::string_view digits, std::uint32_t& value)
{
    if (digits.empty())
        return false;
    std::uint64_t result = 0;
    for (const char c : digits) {
        if (!IsDigit(c))
            return false;
        result = result * 10 + static_cast<std::uint64_t>(c - '0');
        if (result > UINT32_MAX)
            return false;
    }
    value = static_cast<std::uint32_t>(result);
    return true;
}

bool IsSipVersion(std::string_view text) { return EqualsIgnoringCase(text, kSipVersion); }

// "Method SP Request-URI SP SIP/2.0"
bool ParseRequestLine(std::string_view line, std::uint32_t& method)
{
    const std::string_view name = TakeWhile(line, IsTokenChar);
    if (name.empty() || line.empty() || line.front() != ' ')
        return false;
    line.remove_prefix(1);
    const std::size_t uriEnd = line.find(' ');
    if (uriEnd == 0 || uriEnd == std::string_view::npos)
        return false;
    line.remove_prefix(uriEnd + 1);
    if (!IsSipVersion(line))
        return false;
    method = SipMethodCode(name);
    return true;
}

// "SIP/2.0 SP 3DIGIT [SP Reason-Phrase]"
bool ParseStatusLine(std::string_view line, std::uint32_t& statusCode)
{
    if (line.size() < kSipVersion.size() || !IsSipVersion(line.substr(0, kSipVersion.size())))
        return false;
    line.remove_prefix(kSipVersion.size());
    if (line.empty() || line.front() != ' ')
        return false;
    line.remove_prefix(1);
    const std::string_view code = TakeWhile(line, IsDigit);
    if (code.size() != kStatusCodeDigits || (!line.empty() && line.front() != ' '))
        return false;
    return ParseU32(code, statusCode);
}

// Both start lines open with a token character (a method's, or the S of SIP/2.0): a payload that does
// not is none, without a look for its first line's end.
bool MayStartWithSipLine(std::string_view text) { return !text.empty() && IsTokenChar(text.front()); }

ESipKind ParseStartLine(std::string_view line, CSipMessage& message)
{
    if (ParseStatusLine(line, message.m_statusCode))
        return ESipKind::kResponse;
    if (ParseRequestLine(line, message.m_requestMethod))
        return ESipKind::kRequest;
    return ESipKind::kNone;
}

// "CSeq: 1*DIGIT LWS Method": the number and the method are read independently.
void ParseCSeq(std::string_view value, CSipMessage& message)
{
    const std::string_view number = TakeWhile(value, [](char c) { return !IsBlank(c); });
    message.m_hasCSeq = ParseU32(number, message.m_cseq);
    value = Trim(value);
    const std::string_view method = TakeWhile(value, IsTokenChar);
    if (!method.empty() && value.empty()) {
        message.m_hasCSeqMethod = true;
        message.m_cseqMethod = SipMethodCode(method);
    }
}

// Whether a header's name is `full` or its compact form `compact` (RFC 3261 7.3.3).
bool IsHeader(std::string_view name, std::string_view full, std::string_view compact)
{
    return EqualsIgnoringCase(name, full) || (!compact.empty() && EqualsIgnoringCase(name, compact));
}

std::string_view AsText(CByteView bytes)
{
    return std::string_view(reinterpret_cast<const char*>(bytes.m_data), bytes.m_size);
}

} // namespace

std::string_view SipHeaderUri(std::string_view value)
{
    bool quoted = false;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (quoted && c == '\\') {
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && c == '<') {
            const std::size_t close = value.find('>', i + 1);
            return close == std::string_view::npos ? std::string_view() : Trim(value.substr(i + 1, close - i - 1));
        }
    }
    return Trim(value.substr(0, value.find(';')));
}

std::uint32_t SipMethodCode(std::string_view method)
{
    for (const CSipMethod& entry : kSipMethods)
        if (entry.m_name == method)
            return entry.m_code;
    return kSipMethodOther;
}

bool StartsWithSipLine(CByteView payload)
{
    std::string_view text = AsText(payload);
    CSipMessage ignored;
    return MayStartWithSipLine(text) && ParseStartLine(NextLine(text), ignored) != ESipKind::kNone;
}

CSipMessage DecodeSip(CByteView payload)
{
    std::string_view text = AsText(payload);
    CSipMessage message;
    if (!MayStartWithSipLine(text))
        return message;
    message.m_kind = ParseStartLine(NextLine(text), message);
    if (message.m_kind == ESipKind::kNone)
        return message;
    while (!text.empty()) {
        const std::string_view line = NextLine(text);
        if (line.empty())
            break; // the end of the headers
        if (!MayBeReadHeader(line))
            continue; // none of those read below, nor a folded continuation
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            continue; // not a header
        const std::string_view name = Trim(line.substr(0, colon));
        const std::string_view value = Trim(line.substr(colon + 1));
        if (!message.m_hasCallId && IsHeader(name, "Call-ID", "i")) {
            message.m_hasCallId = !value.empty();
            message.m_callId = value;
        } else if (!message.m_hasCSeq && IsHeader(name, "CSeq", "")) {
            ParseCSeq(value, message);
        } else if (message.m_from.empty() && IsHeader(name, "From", "f")) {
            message.m_from = SipHeaderUri(value);
        } else if (message.m_to.empty() && IsHeader(name, "To", "t")) {
            message.m_to = SipHeaderUri(value);
        } else if (message.m_reason.empty() && IsHeader(name, "Reason", "")) {
            message.m_reason = value;
        }
    }
    return message;
}

bool SipMessageLength(CByteView bytes, std::size_t& length)
{
    const std::string_view whole = AsText(bytes);
    std::string_view text = whole;
    NextLine(text); // the start line
    std::uint32_t bodyLength = 0;
    while (!text.empty()) {
        const bool ended = text.find('\n') != std::string_view::npos;
        const std::string_view line = NextLine(text);
        if (!ended)
            return false; // a header line without its end
        if (line.empty()) {
            const std::size_t headers = whole.size() - text.size();
            length = headers + bodyLength;
            return bodyLength <= text.size();
        }
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos || IsBlank(line.front()))
            continue;
        const std::string_view name = Trim(line.substr(0, colon));
        if (EqualsIgnoringCase(name, "Content-Length") || EqualsIgnoringCase(name, "l"))
            ParseU32(Trim(line.substr(colon + 1)), bodyLength);
    }
    return false; // the headers run past the end
}
