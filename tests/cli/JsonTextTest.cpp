// The output emitter: every text becomes valid JSON, every value exact.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "JsonText.h"
#include "QelRetValAccess.h"

namespace {

// Each case gives JsonString raw bytes and compares the whole result, quotes included. Bad input
// costs one replacement per byte rather than one per broken sequence: the two bytes E2 82, cut
// short, give two, and F4 90 80 80 gives four. Slash and DEL (7F) pass unchanged.
TEST(JsonText, TextsAreEscapedAndBadUtf8Replaced)
{
    // U+FFFD, the Unicode replacement character, as its three UTF-8 bytes.
    const std::string replacement = "\xEF\xBF\xBD";
    // The texts are std::string rather than C strings because one case holds a zero byte: its
    // length of 6 is passed, or the text would end after "a".
    const struct {
        std::string m_text;
        std::string m_json;
    } cases[] = {
        {"plain", "\"plain\""},
        {"", "\"\""},
        {"a\"b\\c/", "\"a\\\"b\\\\c/\""},
        {"\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\""},
        {std::string("a\0b\x01\x1f\x7f", 6), "\"a\\u0000b\\u0001\\u001f\x7f\""},
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\""}, // 2-, 3- and 4-byte forms
        {"\xEF\xBF\xBF\xF4\x8F\xBF\xBF", "\"\xEF\xBF\xBF\xF4\x8F\xBF\xBF\""},                 // the largest of each
        {"\xFF", "\"" + replacement + "\""},
        {"a\x80z", "\"a" + replacement + "z\""},
        {"\xC0\xAF", "\"" + replacement + replacement + "\""},                                     // overlong
        {"\xE0\x80\xAF", "\"" + replacement + replacement + replacement + "\""},                   // overlong
        {"\xED\xA0\x80", "\"" + replacement + replacement + replacement + "\""},                   // surrogate
        {"\xF4\x90\x80\x80", "\"" + replacement + replacement + replacement + replacement + "\""}, // beyond U+10FFFF
        {"\xE2\x82", "\"" + replacement + replacement + "\""},                                     // cut short
        {"\xE2\x82\"", "\"" + replacement + replacement + "\\\"\""},
        {"\xC3", "\"" + replacement + "\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(JsonString(c.m_text), c.m_json);
    }
}

// Plain bytes are taken many at a time: a byte that must change is found at any place of a long text,
// and the bytes either side of each class of them stay as they are.
TEST(JsonText, LongTextsAreEscapedWhereverTheByteLies)
{
    // Bytes that need an escape stand here with their nearest neighbours that need none: the quote
    // is 0x22 between "!" (0x21) and "#" (0x23), the backslash 0x5C between "[" (0x5B) and "]"
    // (0x5D), and 0x1F lies just below the space, 0x20. A range check that is off by one fails on
    // one of these.
    const struct {
        std::string m_byte;
        std::string m_json;
    } bytes[] = {
        {"\"", "\\\""},
        {"\\", "\\\\"},
        {"\n", "\\n"},
        {"\x1f", "\\u001f"},
        {std::string(1, '\0'), "\\u0000"},
        {"\xFF", "\xEF\xBF\xBD"},
        {"\xC3\xA9", "\xC3\xA9"},
        {" ", " "},
        {"!", "!"},
        {"#", "#"},
        {"[", "["},
        {"]", "]"},
        {"\x7f", "\x7f"},
    };
    for (const auto& b : bytes) {
        // The filler adds up to 17 bytes at every step, so the tested byte moves from the very
        // first place (at 0, nothing before it) to the very last (at 17, nothing after it) while
        // the length stays the same.
        for (std::size_t at = 0; at <= 17; ++at) {
            const std::string before(at, 'a'), after(17 - at, 'z');
            EXPECT_EQ(JsonString(before + b.m_byte + after), '"' + before + b.m_json + after + '"')
                << "at " << at << ": " << b.m_json;
        }
    }
}

// The number is m_scaled divided by ten to the power m_decimals, printed without rounding or
// dropping zeros: -250 with 3 places is "-0.250".
TEST(JsonText, DecimalsHaveExactlyTheirPlaces)
{
    // The edges are a value with fewer digits than places, which needs zeros after the point (123
    // with 12 places), zero itself, no places and so no point, and the smallest int64, whose
    // magnitude does not fit an int64.
    const struct {
        std::int64_t m_scaled;
        std::uint8_t m_decimals;
        const char* m_text;
    } cases[] = {
        {0, 0, "0"},
        {42, 0, "42"},
        {-250, 3, "-0.250"},
        {5, 6, "0.000005"},
        {-1, 6, "-0.000001"},
        {1700000000123456, 6, "1700000000.123456"},
        {999999, 6, "0.999999"},
        {1000000, 6, "1.000000"},
        {std::numeric_limits<std::int64_t>::min(), 6, "-9223372036854.775808"},
        {std::numeric_limits<std::int64_t>::max(), 9, "9223372036.854775807"},
        {123, 12, "0.000000000123"},
        {-1234567890123456, 12, "-1234.567890123456"},
        {0, 10, "0.0000000000"},
    };
    for (const auto& c : cases) {
        CTextBuffer out;
        AppendJsonDecimal(out, c.m_scaled, c.m_decimals);
        EXPECT_EQ(out.View(), c.m_text);
    }
}

// The record's kind decides how its 64 bits are read, and a narrow kind uses just its low bytes:
// 0x12345 as a UInt16 is 0x2345, printed as 9029.
TEST(JsonText, RecordsPrintTheirExactValueByKind)
{
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so the case fails if integers pass
    // through one. Infinity and NaN have no JSON form and become null, as do an unknown kind and
    // the record made with a third argument of 1, although that one holds a 7. A null text pointer
    // gives an empty string instead.
    const struct {
        QelRetVal m_record;
        const char* m_json;
    } cases[] = {
        {QelMakeI64(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"},
        {QelMakeU64(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615"},
        {QelMakeI64(9007199254740993), "9007199254740993"},
        {QelMakeU32(4294967295u), "4294967295"},
        {QelMakeI32(-2147483647 - 1), "-2147483648"},
        {QelMakeU16(65535), "65535"},
        {QelMakeI16(-32768), "-32768"},
        {QelMakeU8(255), "255"},
        {QelRetValAccess::MakeNumeric(kQelTypeUInt8x, 200), "200"},
        {QelMakeI8(-2), "-2"},
        {QelRetValAccess::MakeNumeric(kQelTypeInt8, 0xFFFFFFFFFFFFFFFEull), "-2"}, // high bytes carry no meaning
        {QelRetValAccess::MakeNumeric(kQelTypeUInt16, 0x12345ull), "9029"},
        {QelRetValAccess::MakeDouble(0.1), "0.1"},
        {QelRetValAccess::MakeDouble(-0.0), "-0.0"},
        // A whole double keeps a point, so it reads back as a double, even past 64 bits.
        {QelRetValAccess::MakeDouble(2.0), "2.0"},
        {QelRetValAccess::MakeDouble(18446744073709551616.0), "1.8446744073709552e+19"},
        {QelRetValAccess::MakeDouble(1234567890123456.0), "1234567890123456.0"},
        {QelRetValAccess::MakeFloat(3.0f), "3.0"},
        {QelRetValAccess::MakeDouble(1e300), "1e+300"},
        {QelRetValAccess::MakeDouble(std::numeric_limits<double>::infinity()), "null"},
        {QelRetValAccess::MakeDouble(std::numeric_limits<double>::quiet_NaN()), "null"},
        {QelRetValAccess::MakeFloat(0.1f), "0.1"},
        {QelRetValAccess::MakeText("a\"b"), "\"a\\\"b\""},
        {QelRetValAccess::MakeText("a\0b", std::size_t{3}), "\"a\\u0000b\""},
        {QelRetValAccess::MakeText(nullptr), "\"\""},
        {QelRetValAccess::MakeNumeric(12, 5), "null"}, // no such kind
        {QelRetVal(), "null"},                         // absent
        {QelRetValAccess::MakeNumeric(kQelTypeUInt16, 7, 1), "null"},
    };
    for (const auto& c : cases) {
        CTextBuffer out;
        AppendRecordValue(out, c.m_record);
        EXPECT_EQ(out.View(), c.m_json);
    }
}

// Integers print digit for digit as the standard library prints them, on either
// side of every change in their number of digits and of 32 bits.
TEST(JsonText, IntegersPrintEveryDigit)
{
    std::vector<std::uint64_t> magnitudes = {0, 1, UINT32_MAX - 1ULL, UINT32_MAX, UINT32_MAX + 1ULL, UINT64_MAX};
    // Ten to the 19th is the largest power of ten that 64 bits hold.
    for (std::uint64_t power = 10; power <= 10000000000000000000ULL; power *= 10) {
        // Both sides of a change in length: 99, 100 and 101 have two, three and three digits.
        magnitudes.insert(magnitudes.end(), {power - 1, power, power + 1});
        // The loop condition alone would not end this: 10^19 times ten wraps to
        // 7766279631452241920, which is still below the limit, and the loop would go on with
        // numbers that are no powers of ten.
        if (power > UINT64_MAX / 10)
            break;
    }
    for (const std::uint64_t magnitude : magnitudes) {
        CTextBuffer out;
        AppendJsonUnsigned(out, magnitude);
        EXPECT_EQ(out.View(), std::to_string(magnitude));
        // Magnitudes above INT64_MAX, such as 10^19 and UINT64_MAX, have no int64 of the same
        // value, so they are checked as unsigned only.
        if (magnitude > static_cast<std::uint64_t>(INT64_MAX))
            continue;
        // The negation cannot overflow here, since the magnitude is at most INT64_MAX.
        for (const std::int64_t value : {static_cast<std::int64_t>(magnitude), -static_cast<std::int64_t>(magnitude)}) {
            // The buffer still holds the digits of the number printed before.
            out.Clear();
            AppendJsonInteger(out, value);
            EXPECT_EQ(out.View(), std::to_string(value));
        }
    }
    // INT64_MIN has no positive counterpart in an int64, so the loop above never reaches it and it
    // is checked by itself.
    CTextBuffer out;
    AppendJsonInteger(out, INT64_MIN);
    EXPECT_EQ(out.View(), "-9223372036854775808");
}

} // namespace
