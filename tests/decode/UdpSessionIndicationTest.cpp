/*
 * Checks how a UDP flow gets its session value and how a packet gets its indication code. The hash
 * tests hold UdpSessionHash to fixed values and to giving both directions of a flow the same one;
 * the test of CUdpSessionValues then uses that hash as the reference for remembered flows. The
 * CIndicationMap tests go from parsing a "port=code" text, through a conflict between two
 * mappings, to Classify, where a mapped port is tried before the payload is looked at.
 */
#include <gtest/gtest.h>

#include "DecodeTestSupport.h"
#include "indication/CIndicationMap.h"
#include "udp/UdpSession.h"

namespace {

constexpr std::uint32_t kMobile = 0x0A400C22;    // 10.64.12.34
constexpr std::uint32_t kPttServer = 0x0AC8000F; // 10.200.0.15

// Expected values computed independently: FNV-1a 64 over the 12 bytes, read as signed.
TEST(UdpSessionHash, KnownValueForBothDirections)
{
    const std::int64_t expected = 3596755254362918441; // 10.64.12.34:5060, 10.200.0.15:5061
    EXPECT_EQ(UdpSessionHash(kMobile, 5060, kPttServer, 5061), expected);
    EXPECT_EQ(UdpSessionHash(kPttServer, 5061, kMobile, 5060), expected);
}

TEST(UdpSessionHash, LowerPairIsByAddressBeforePort)
{
    // The lower address has the higher port here, so an order by port first would give another
    // value.
    const std::int64_t expected = 6897889338324989292; // 10.0.0.1:9 then 10.0.0.2:1
    EXPECT_EQ(UdpSessionHash(0x0A000001, 9, 0x0A000002, 1), expected);
    EXPECT_EQ(UdpSessionHash(0x0A000002, 1, 0x0A000001, 9), expected);
}

TEST(UdpSessionHash, SameAddressOrdersByPort)
{
    // With equal addresses the port must decide, or the two directions would hash differently.
    const std::int64_t expected = 8388410934384511661; // 10.0.0.1:1 then 10.0.0.1:9
    EXPECT_EQ(UdpSessionHash(0x0A000001, 9, 0x0A000001, 1), expected);
    EXPECT_EQ(UdpSessionHash(0x0A000001, 1, 0x0A000001, 9), expected);
}

TEST(UdpSessionHash, DifferentFlowsDiffer)
{
    EXPECT_NE(UdpSessionHash(kMobile, 5060, kPttServer, 5061), UdpSessionHash(kMobile, 5062, kPttServer, 5061));
}

TEST(UdpSessionValues, RememberedFlowsGiveEachFlowItsOwnValue)
{
    // Two flows taking turns, either way, then a third that pushes the older one out, then that one again.
    struct CFlow {
        std::uint32_t m_source;
        std::uint16_t m_sourcePort;
        std::uint32_t m_destination;
        std::uint16_t m_destinationPort;
    };
    const CFlow a{kMobile, 40000, kPttServer, 40002};
    // Has the same two addresses and the same two ports as the flow before it, but paired the
    // other way round: port 40000 is now the server's. A lookup that compared addresses and ports
    // without their pairing would mix the two up.
    const CFlow b{kPttServer, 40000, kMobile, 40002};
    const CFlow c{kMobile, 5060, kPttServer, 5061};
    const CFlow aBack{kPttServer, 40002, kMobile, 40000};
    CUdpSessionValues values;
    // By the time the third flow comes, the first is the older of the two by first and by last
    // use. It follows at once, so a value left over from another flow would show against the hash.
    for (const CFlow& flow : {a, b, a, aBack, b, c, a, c, b, b}) {
        EXPECT_EQ(values.Of(flow.m_source, flow.m_sourcePort, flow.m_destination, flow.m_destinationPort),
                  UdpSessionHash(flow.m_source, flow.m_sourcePort, flow.m_destination, flow.m_destinationPort))
            << flow.m_sourcePort << " -> " << flow.m_destinationPort;
    }
}

struct CMappingCase {
    const char* m_text;
    bool m_accepted;
};

class IndicationMappingTest : public testing::TestWithParam<CMappingCase> {};

TEST_P(IndicationMappingTest, ParsesPortEqualsCode)
{
    CIndicationMap map;
    EXPECT_EQ(map.AddMapping(GetParam().m_text), GetParam().m_accepted);
    // A refused text must leave no entry behind.
    EXPECT_EQ(map.Empty(), !GetParam().m_accepted);
}

// Ports run from 0 to 65535 and codes over a signed 16-bit range, so 65536 and 32768 are each one
// too many. The whole text must match: a trailing letter, a leading space, a second equals sign or
// a missing half refuses it.
const CMappingCase kMappingCases[] = {
    {"5060=8", true},      {"0=9", true},    {"65535=-32768", true}, {"6000=32767", true}, {"65536=8", false},
    {"5060=32768", false}, {"5060=", false}, {"=8", false},          {"5060", false},      {"abc=8", false},
    {"5060=8x", false},    {"-1=8", false},  {"5060==8", false},     {" 5060=8", false},   {"", false},
};

INSTANTIATE_TEST_SUITE_P(Texts, IndicationMappingTest, testing::ValuesIn(kMappingCases),
                         [](const testing::TestParamInfo<CMappingCase>& info) {
                             // The texts hold characters that a test name may not, so the index
                             // makes the name unique, as in Accepted0.
                             return std::string(info.param.m_accepted ? "Accepted" : "Refused") +
                                    std::to_string(info.index);
                         });

TEST(IndicationMap, ConflictingCodeForAPortIsRefused)
{
    CIndicationMap map;
    EXPECT_TRUE(map.AddMapping("5000=8"));
    EXPECT_TRUE(map.AddMapping("5000=8"));
    // Repeating a mapping is accepted, but another code for the port is refused and the first one
    // stays.
    EXPECT_FALSE(map.AddMapping("5000=9"));
    // The payload is empty, so the code can only come from the port.
    EXPECT_EQ(map.Classify(5000, 1, CByteView()), 8);
}

TEST(IndicationMap, MappedPortsWinOverTheSipTest)
{
    CIndicationMap map;
    ASSERT_TRUE(map.AddMapping("5000=8"));
    ASSERT_TRUE(map.AddMapping("6000=9"));
    const Bytes sip = Ascii("SIP/2.0 200 OK\r\n\r\n");
    const Bytes media = Hex("80 00 1234");

    EXPECT_EQ(map.Classify(5000, 40000, View(sip)), 8);
    EXPECT_EQ(map.Classify(40000, 6000, View(media)), 9);
    EXPECT_EQ(map.Classify(6000, 5000, View(media)), 9); // the source port's code first
    EXPECT_EQ(map.Classify(5060, 5061, View(sip)), kIndicationSip);
    // Port 5060 alone does not make a packet SIP; without a mapping the payload decides.
    EXPECT_EQ(map.Classify(5060, 5061, View(media)), kIndicationNone);
}

} // namespace
