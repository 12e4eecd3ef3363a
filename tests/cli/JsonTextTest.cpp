// The output emitter: every text becomes valid JSON, every value exact.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "JsonText.h"
#include "QelRetValAccess.h"

namespace {

TEST(JsonText, TextsAreEscapedAndBadUtf8Replaced)
{
    const std::string replacement = "\xEF\xBF\xBD";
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

TEST(JsonText, RecordsPrintTheirExactValueByKind)
{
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
    for (std::uint64_t power = 10; power <= 10000000000000000000ULL; power *= 10) {
        magnitudes.insert(magnitudes.end(), {power - 1, power, power + 1});
        if (power > UINT64_MAX / 10)
            break;
    }
    for (const std::uint64_t magnitude : magnitudes) {
        CTextBuffer out;
        AppendJsonUnsigned(out, magnitude);
        EXPECT_EQ(out.View(), std::to_string(magnitude));
        if (magnitude > static_cast<std::uint64_t>(INT64_MAX))
            continue;
        for (const std::int64_t value : {static_cast<std::int64_t>(magnitude), -static_cast<std::int64_t>(magnitude)}) {
            out.Clear();
            AppendJsonInteger(out, value);
            EXPECT_EQ(out.View(), std::to_string(value));
        }
    }
    CTextBuffer out;
    AppendJsonInteger(out, INT64_MIN);
    EXPECT_EQ(out.View(), "-9223372036854775808");
}

} // namespace
