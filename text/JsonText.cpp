/*
 * Turns strings, numbers and records into JSON text at the end of a CTextBuffer. AppendRecordValue
 * picks a writer by the record's type code: integers go to digit writers that print straight into
 * the buffer, floating-point values to std::to_chars, and texts to a loop that copies plain runs
 * whole and treats the bytes between them one character at a time. The in-place writers check no
 * bounds, so the size given to AppendWritten must cover the longest result. Nothing is kept
 * between calls except what the buffer holds.
 */
#include "JsonText.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "DigitPairs.h"
#include "QelRetValAccess.h"

namespace {

constexpr char kReplacementCharacter[] = "\xEF\xBF\xBD";
constexpr char kHexDigits[] = "0123456789abcdef";

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Length of the well-formed UTF-8 sequence that starts `text` (at least one
// byte, which is not ASCII), or 0 when it is not one.
std::size_t Utf8SequenceLength(const unsigned char* text, std::size_t available)
{
    const unsigned char lead = text[0];
    std::size_t length;
    unsigned char low = 0x80; // range of the second byte
    unsigned char high = 0xBF;
    // C0 and C1 are left out because they could start only overlong forms of ASCII; they reach the
    // final else together with stray continuation bytes.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0; // no overlong forms
        else if (lead == 0xED)
            high = 0x9F; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F; // nothing beyond U+10FFFF
    } else {
        return 0;
    }
    // The length is tested first so that text[1] is not read past the end: for E2 82 at the end of
    // a text, available is 2 and length 3, so the result is 0.
    if (available < length || text[1] < low || text[1] > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (!IsContinuation(text[i]))
            return 0;
    return length;
}

bool NeedsEscape(unsigned char byte) { return byte < 0x20 || byte == '"' || byte == '\\' || byte >= 0x80; }

void AppendEscaped(CTextBuffer& out, unsigned char byte)
{
    switch (byte) {
    case '"':
        out.Append("\\\"");
        break;
    case '\\':
        out.Append("\\\\");
        break;
    case '\b':
        out.Append("\\b");
        break;
    case '\f':
        out.Append("\\f");
        break;
    case '\n':
        out.Append("\\n");
        break;
    case '\r':
        out.Append("\\r");
        break;
    case '\t':
        out.Append("\\t");
        break;
    default: {
        const char escape[] = {'\\', 'u', '0', '0', kHexDigits[byte >> 4], kHexDigits[byte & 0xF]};
        out.Append(escape, sizeof escape);
    }
    }
}

constexpr std::size_t kLongestInteger = kJsonIntegerBytes;

// The value widens to 64 bits on the call, so an 8-bit type prints as a number, not a character.
// Signedness picks the writer, since a uint64_t above INT64_MAX would come out negative from the
// signed one.
template <typename T> void AppendNumber(CTextBuffer& out, T value)
{
    out.AppendWritten(kLongestInteger, [value](char* start) {
        if constexpr (std::is_unsigned_v<T>)
            return WriteJsonUnsigned(start, value);
        else
            return WriteJsonInteger(start, value);
    });
}

// Whether any of the eight bytes of `word` needs escaping: below 0x20, '"', '\\' or not ASCII.
bool AnyNeedsEscape(std::uint64_t word)
{
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHighBits = 0x8080808080808080u;
    const auto hasZero = [](std::uint64_t v) { return (v - kOnes) & ~v & kHighBits; };
    // A byte below 0x20 borrows in the subtraction and, being ASCII, keeps its high bit clear before.
    const std::uint64_t control = (word - kOnes * 0x20) & ~word & kHighBits;
    // XOR turns a matching byte into zero, which hasZero then finds. A borrow may also flag the
    // byte above a real match, so the yes or no is exact for the whole word but the flagged
    // position is not to be relied on.
    return ((word & kHighBits) | control | hasZero(word ^ (kOnes * '"')) | hasZero(word ^ (kOnes * '\\'))) != 0;
}

// Where the run of bytes from `at` that need no escaping ends: eight at a time, then one by one.
std::size_t PlainRunEnd(const unsigned char* bytes, std::size_t at, std::size_t size)
{
    // `at` must not exceed `size`, or the unsigned difference wraps. Breaking out leaves `at`
    // before the word that matched, and the byte loop then finds the exact place.
    while (size - at >= sizeof(std::uint64_t)) {
        std::uint64_t word;
        // Copied rather than read through a cast pointer, as `at` may be at any alignment.
        std::memcpy(&word, bytes + at, sizeof word);
        if (AnyNeedsEscape(word))
            break;
        at += sizeof word;
    }
    while (at < size && !NeedsEscape(bytes[at]))
        ++at;
    return at;
}

// The shortest text that reads back as the same value, always with a point or an
// exponent: without one a reader takes it for an integer, which changes its kind
// and, past 64 bits, cannot be read at all. A whole number of up to 16 digits gains
// ".0"; a longer one is written with an exponent (1.8446744073709552e+19), as its
// digits beyond the 17th are not the value's own.
template <typename T> void AppendFloating(CTextBuffer& out, T value)
{
    if (!std::isfinite(value)) {
        out.Append("null");
        return;
    }
    constexpr std::size_t kLongestNumber = 48;
    constexpr std::ptrdiff_t kMostWholeDigits = 16;
    out.AppendWritten(kLongestNumber, [value](char* start) {
        char* end = std::to_chars(start, start + kLongestNumber, value).ptr;
        // to_chars chooses the shorter of plain and exponent form, so 0.5 and 1e+30 already carry
        // a mark and are returned as they are.
        for (const char* c = start; c != end; ++c)
            if (*c == '.' || *c == 'e')
                return end;
        // The sign is not counted as a digit: -1234567890123456 has 17 characters but 16 digits,
        // so it gains ".0".
        if (end - start - (*start == '-' ? 1 : 0) > kMostWholeDigits)
            return std::to_chars(start, start + kLongestNumber, value, std::chars_format::scientific).ptr;
        *end++ = '.';
        *end++ = '0';
        return end;
    });
}

} // namespace

void AppendJsonString(CTextBuffer& out, std::string_view text)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    out.Push('"');
    std::size_t i = 0;
    // Each pass starts at a character boundary or just after a rejected byte, and moves `i`
    // forward unless the text is finished.
    while (i < size) {
        const std::size_t plain = PlainRunEnd(bytes, i, size);
        out.Append(text.data() + i, plain - i);
        i = plain;
        if (i == size)
            break;
        if (bytes[i] < 0x80) {
            AppendEscaped(out, bytes[i]);
            ++i;
            continue;
        }
        const std::size_t length = Utf8SequenceLength(bytes + i, size - i);
        // One byte is replaced and skipped, and decoding resumes at the next, so a valid character
        // after a bad byte survives. A cut-off E2 82 gives two replacement characters.
        if (length == 0) {
            out.Append(kReplacementCharacter);
            ++i;
        } else {
            out.Append(text.data() + i, length);
            i += length;
        }
    }
    out.Push('"');
}

// Follows the same steps as AppendJsonString, so the two agree on what is well-formed. Quotes and
// control characters pass, since those are escaped and not replaced.
bool IsUtf8(std::string_view text)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t i = 0; i < text.size();) {
        if (bytes[i] < 0x80) {
            ++i;
            continue;
        }
        const std::size_t length = Utf8SequenceLength(bytes + i, text.size() - i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

void AppendHex(CTextBuffer& out, std::string_view bytes)
{
    for (const char c : bytes) {
        // Plain char may be signed; shifting a negative value would give a negative index.
        const auto byte = static_cast<unsigned char>(c);
        out.Push(kHexDigits[byte >> 4]);
        out.Push(kHexDigits[byte & 0x0F]);
    }
}

std::string JsonString(std::string_view text)
{
    // Exact room for a text that needs no escapes, quotes included; otherwise the buffer grows.
    CTextBuffer quoted(text.size() + 2);
    AppendJsonString(quoted, text);
    return std::string(quoted.View());
}

void AppendJsonInteger(CTextBuffer& out, std::int64_t value) { AppendNumber(out, value); }

void AppendJsonUnsigned(CTextBuffer& out, std::uint64_t value) { AppendNumber(out, value); }

// Needs a value above UINT32_MAX, as WriteJsonUnsigned ensures: the low eight digits are padded
// with zeros, so a small value would print with leading ones. 4294967296 splits into 42 and
// 94967296.
char* WriteLargeDecimal(char* to, std::uint64_t value)
{
    constexpr std::uint32_t kPiece = 100000000;
    constexpr int kPieceDigits = 8;
    const auto low = static_cast<std::uint32_t>(value % kPiece);
    value /= kPiece;
    if (value > UINT32_MAX) {
        const auto middle = static_cast<std::uint32_t>(value % kPiece);
        // What is left is at most 1844, so this call takes the 32-bit path and does not come back
        // here. The largest value prints as 1844, 67440737, 09551615.
        to = WriteJsonUnsigned(to, value / kPiece);
        to = WriteFixedDigits(to, middle, kPieceDigits);
    } else {
        to = WriteJsonUnsigned(to, value);
    }
    return WriteFixedDigits(to, low, kPieceDigits);
}

char* WriteJsonDecimal(char* at, std::int64_t scaled, std::uint8_t decimals)
{
    // Negated as unsigned, because the lowest int64_t has no positive counterpart.
    const std::uint64_t magnitude =
        scaled < 0 ? 0 - static_cast<std::uint64_t>(scaled) : static_cast<std::uint64_t>(scaled);
    if (scaled < 0)
        *at++ = '-';
    // The fraction as a 32-bit value, written in place: up to nine decimals.
    constexpr std::uint8_t kMostFastDecimals = 9;
    if (decimals <= kMostFastDecimals) {
        // At nine decimals this reaches 1000000000, which still fits 32 bits. For -250 with 3
        // decimals the unit is 1000: quotient 0 and remainder 250 give -0.250.
        std::uint32_t unit = 1;
        for (std::uint8_t i = 0; i < decimals; ++i)
            unit *= 10;
        at = WriteJsonUnsigned(at, magnitude / unit);
        if (decimals == 0)
            return at;
        *at++ = '.';
        return WriteFixedDigits(at, static_cast<std::uint32_t>(magnitude % unit), decimals);
    }
    // More: the digits, split at the point, "0." and zeros before them when they are fewer.
    char digits[kLongestInteger];
    const auto given = static_cast<std::size_t>(WriteJsonUnsigned(digits, magnitude) - digits);
    // Zero when all digits belong to the fraction; the subtraction would wrap without the test.
    const std::size_t whole = given > decimals ? given - decimals : 0;
    if (whole == 0)
        *at++ = '0';
    std::memcpy(at, digits, whole);
    at += whole;
    *at++ = '.';
    // Fills the gap between the point and the first digit: 5 with 10 decimals has one digit given,
    // so nine zeros come before it.
    for (std::size_t zeros = given - whole; zeros < decimals; ++zeros)
        *at++ = '0';
    std::memcpy(at, digits + whole, given - whole);
    return at + (given - whole);
}

void AppendJsonDecimal(CTextBuffer& out, std::int64_t scaled, std::uint8_t decimals)
{
    // Covers sign and digits, up to `decimals` padding zeros, and the leading "0.".
    out.AppendWritten(kLongestInteger + decimals + 2, [&](char* at) { return WriteJsonDecimal(at, scaled, decimals); });
}

void AppendJsonDouble(CTextBuffer& out, double value) { AppendFloating(out, value); }

void AppendJsonFloat(CTextBuffer& out, float value) { AppendFloating(out, value); }

void AppendRecordValue(CTextBuffer& out, const QelRetVal& record) { AppendRecordValue(out, record, false); }

void AppendRecordValue(CTextBuffer& out, const QelRetVal& record, bool int64AsString)
{
    if (!record.IsPresent()) {
        out.Append("null");
        return;
    }
    const std::uint64_t bits = QelRetValAccess::Bits(record);
    switch (record.typeCode) {
    case kQelTypeDouble:
        AppendJsonDouble(out, QelRetValAccess::AsDouble(record));
        break;
    case kQelTypeFloat:
        AppendJsonFloat(out, QelRetValAccess::AsFloat(record));
        break;
    case kQelTypeInt64:
        // The quotes go straight around the number, as digits and a minus sign need no escaping.
        if (int64AsString)
            out.Push('"');
        AppendNumber(out, static_cast<std::int64_t>(bits));
        if (int64AsString)
            out.Push('"');
        break;
    case kQelTypeUInt64:
        if (int64AsString)
            out.Push('"');
        AppendNumber(out, bits);
        if (int64AsString)
            out.Push('"');
        break;
    case kQelTypeUInt32:
        AppendNumber(out, static_cast<std::uint32_t>(bits));
        break;
    case kQelTypeInt32:
        // Cut to the type's own width before turning signed, so higher bits are ignored and the
        // sign is the narrow type's: 0xFFFFFFFF prints as -1. The narrower signed cases do the
        // same.
        AppendNumber(out, static_cast<std::int32_t>(static_cast<std::uint32_t>(bits)));
        break;
    case kQelTypeUInt16:
        AppendNumber(out, static_cast<std::uint16_t>(bits));
        break;
    case kQelTypeInt16:
        AppendNumber(out, static_cast<std::int16_t>(static_cast<std::uint16_t>(bits)));
        break;
    case kQelTypeUInt8:
    case kQelTypeUInt8x:
        AppendNumber(out, static_cast<std::uint8_t>(bits));
        break;
    case kQelTypeInt8:
        AppendNumber(out, static_cast<std::int8_t>(static_cast<std::uint8_t>(bits)));
        break;
    case kQelTypeText: {
        const char* text = QelRetValAccess::TextPointer(record);
        AppendJsonString(out, text != nullptr ? std::string_view(text, QelRetValAccess::TextLength(record)) : "");
        break;
    }
    // A type code not listed above still yields a value, which keeps the surrounding JSON valid.
    default:
        out.Append("null");
    }
}
