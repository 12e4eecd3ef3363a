/*
 * Pins the results of two host functions. KydIP_GenerateDataSessionID is compared with a plain
 * FNV-1a computed here, and kyQDCConvertCompileDateToDWord must turn a date written as __DATE__
 * writes it into a number such as 20261221, and anything else into 0.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "QelHostFunctions.h"

namespace {

// Reference 64-bit FNV-1a over a byte string.
std::uint64_t Fnv1a(const unsigned char* bytes, std::size_t n)
{
    std::uint64_t h = 14695981039346656037ULL;
    // The XOR comes before the multiplication, which sets FNV-1a apart from FNV-1. The product
    // wraps modulo 2^64 by unsigned arithmetic.
    for (std::size_t i = 0; i < n; ++i)
        h = (h ^ bytes[i]) * 1099511628211ULL;
    return h;
}

} // namespace

TEST(SessionIdGenerator, HashesSessionLittleEndianThenText)
{
    // The session number, lowest byte first, followed by the text without its terminating NUL.
    const unsigned char bytes[] = {0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01, 'a', 'b', 'c'};
    const std::int64_t id = KydIP_GenerateDataSessionID(0x0102030405060708LL, "abc", 3, 16);
    EXPECT_EQ(static_cast<std::uint64_t>(id), Fnv1a(bytes, sizeof bytes));
    // Known value: FNV-1a of eight zero bytes.
    EXPECT_EQ(static_cast<std::uint64_t>(KydIP_GenerateDataSessionID(0, nullptr, 0, 16)), 0xa8c7f832281a39c5ULL);
}

TEST(SessionIdGenerator, DigitsKeepLowNibbles)
{
    const auto full = static_cast<std::uint64_t>(KydIP_GenerateDataSessionID(42, "x", 1, 16));
    EXPECT_EQ(static_cast<std::uint64_t>(KydIP_GenerateDataSessionID(42, "x", 1, 1)), full & 0xF);
    EXPECT_EQ(static_cast<std::uint64_t>(KydIP_GenerateDataSessionID(42, "x", 1, 8)), full & 0xFFFFFFFFULL);
    EXPECT_EQ(static_cast<std::uint64_t>(KydIP_GenerateDataSessionID(42, "x", 1, 15)), full & 0x0FFFFFFFFFFFFFFFULL);
    // Each digit stands for four bits, so 1 to 16 digits are meaningful; a count outside that
    // range gives the full hash.
    for (const std::int32_t digits : {0, -1, 17, 1000})
        EXPECT_EQ(static_cast<std::uint64_t>(KydIP_GenerateDataSessionID(42, "x", 1, digits)), full) << digits;
}

TEST(SessionIdGenerator, LengthLimitsTheCharactersHashed)
{
    EXPECT_EQ(KydIP_GenerateDataSessionID(1, "abcdef", 3, 16), KydIP_GenerateDataSessionID(1, "abc", 3, 16));
    EXPECT_NE(KydIP_GenerateDataSessionID(1, "abc", 3, 16), KydIP_GenerateDataSessionID(2, "abc", 3, 16));
    EXPECT_EQ(KydIP_GenerateDataSessionID(1, "", 0, 16), KydIP_GenerateDataSessionID(1, nullptr, 0, 16));
}

TEST(BuildDateConverter, CompilerDatesAndEverythingElse)
{
    // A one-digit day may be padded with a space or a zero. The last text but two has the letter O
    // in its year, and the next one a trailing space.
    const struct {
        const char* text;
        std::uint32_t expected;
    } cases[] = {
        {"Dec 21 2026", 20261221}, {"Jan  1 2000", 20000101}, {"Feb 09 1999", 19990209}, {"", 0},
        {"Dec 21 26", 0},          {"Foo 21 2026", 0},        {"Dec 32 2026", 0},        {"Dec  0 2026", 0},
        {"Dec 21 2O26", 0},        {"Dec 21 2026 ", 0},       {"2026-12-21", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kyQDCConvertCompileDateToDWord(c.text), c.expected) << '"' << c.text << '"';
    EXPECT_EQ(kyQDCConvertCompileDateToDWord(nullptr), 0u);
    // Dividing by 10000 drops month and day: 20261221 becomes 2026.
    EXPECT_GE(kyQDCConvertCompileDateToDWord(__DATE__) / 10000, 2024u);
}
