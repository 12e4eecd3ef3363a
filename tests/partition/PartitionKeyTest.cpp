// The partition key is part of the interface between runs (parts made by one build are merged by
// another, on other machines): its values are the README's, and either direction gives them.
#include <gtest/gtest.h>

#include "PartitionKey.h"

namespace {

constexpr std::uint32_t Address(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d)
{
    return a << 24 | b << 16 | c << 8 | d;
}

TEST(PartitionKey, FixedValuesInEitherDirection)
{
    const std::uint32_t pcf = Address(192, 168, 10, 2);
    const std::uint32_t pdsn = Address(192, 168, 20, 1);
    EXPECT_EQ(PartitionHash(pcf, pdsn), 0x87D9D85EU);
    EXPECT_EQ(PartitionHash(pdsn, pcf), 0x87D9D85EU);
    EXPECT_EQ(PartOfTunnel(pdsn, pcf, 8), 6U);
    EXPECT_EQ(PartitionHash(Address(10, 2, 0, 1), Address(10, 1, 0, 1)), 0xB63D25B4U);
    EXPECT_EQ(PartOfTunnel(Address(10, 1, 0, 1), Address(10, 2, 0, 1), 3), 1U);
}

TEST(PartitionKey, ParsesKOfN)
{
    struct CCase {
        const char* m_text;
        bool m_ok;
        std::uint32_t m_part, m_parts;
    };
    const CCase cases[] = {
        {"0/1", true, 0, 1},    {"7/8", true, 7, 8},   {"0/999999999", true, 0, 999999999},
        {"8/8", false, 0, 0},   {"0/0", false, 0, 0},  {"1", false, 0, 0},
        {"1/", false, 0, 0},    {"/2", false, 0, 0},   {"-1/2", false, 0, 0},
        {"1/2/3", false, 0, 0}, {" 1/2", false, 0, 0}, {"0/1000000000", false, 0, 0},
        {"0x1/2", false, 0, 0},
    };
    for (const CCase& c : cases) {
        CPartition partition;
        std::string error;
        EXPECT_EQ(ParsePartition(c.m_text, partition, error), c.m_ok) << c.m_text;
        if (c.m_ok) {
            EXPECT_EQ(partition.m_part, c.m_part) << c.m_text;
            EXPECT_EQ(partition.m_parts, c.m_parts) << c.m_text;
        } else {
            EXPECT_FALSE(error.empty()) << c.m_text;
        }
    }
}

} // namespace
