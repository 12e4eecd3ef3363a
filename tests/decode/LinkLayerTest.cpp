/*
 * Checks that DecodeLink strips the link header of a captured frame and returns a view starting at
 * the IPv4 packet. The link type in each row selects the header layout, and the hex text supplies
 * the frame. A frame carrying something else, cut inside its link header or of an unsupported type
 * must give its own outcome and an empty view.
 */
#include <gtest/gtest.h>

#include "DecodeTestSupport.h"
#include "link/LinkLayer.h"

namespace {

// The two Ethernet addresses, 12 bytes, so whatever a row appends starts at the EtherType.
const std::string kMacs = "001b21140001 001b210a0002";
// Only the first 4 bytes of an IPv4 header, though its length field says 20. The rows still expect
// kOk, as checking the IPv4 header is not the link decoder's work.
const std::string kIpv4Start = "45 00 00 14";

struct CLinkCase {
    const char* m_name;
    std::int32_t m_linkType;
    std::string m_frame;
    EDecodeOutcome m_outcome;
    std::size_t m_ipv4Offset; // with kOk
};

class LinkLayerTest : public testing::TestWithParam<CLinkCase> {};

TEST_P(LinkLayerTest, FindsTheIpv4Packet)
{
    const CLinkCase& c = GetParam();
    const Bytes frame = Hex(c.m_frame);
    const CLinkFrame link = DecodeLink(c.m_linkType, View(frame));
    EXPECT_EQ(link.m_outcome, c.m_outcome);
    if (c.m_outcome == EDecodeOutcome::kOk) {
        EXPECT_EQ(link.m_ipv4.Size(), frame.size() - c.m_ipv4Offset);
        // EthernetHeaderOnly is 14 bytes with offset 14: still kOk, but with an empty view whose
        // pointer is not compared.
        if (!link.m_ipv4.Empty()) {
            EXPECT_EQ(link.m_ipv4.m_data, frame.data() + c.m_ipv4Offset);
        }
    } else {
        EXPECT_TRUE(link.m_ipv4.Empty());
    }
}

// Ethernet offsets are 14 plus 4 for each VLAN tag, so two tags give 22. The cooked headers differ
// in where the protocol sits: the last two bytes of 16 in the first version, the first two of 20
// in the second. The null header is a 4-byte address family accepted in either byte order, so
// 02000000 and 00000002 both mean IPv4. Raw frames have no header, and the version in the first
// byte decides; an empty one counts as truncated.
const CLinkCase kLinkCases[] = {
    {"Ethernet", kLinkTypeEthernet, kMacs + "0800" + kIpv4Start, EDecodeOutcome::kOk, 14},
    {"EthernetVlan", kLinkTypeEthernet, kMacs + "8100 0014 0800" + kIpv4Start, EDecodeOutcome::kOk, 18},
    {"EthernetQinQ", kLinkTypeEthernet, kMacs + "88a8 0064 8100 0014 0800" + kIpv4Start, EDecodeOutcome::kOk, 22},
    {"EthernetLegacyQinQ", kLinkTypeEthernet, kMacs + "9100 0064 8100 0014 0800" + kIpv4Start, EDecodeOutcome::kOk, 22},
    {"EthernetArp", kLinkTypeEthernet, kMacs + "0806 0001", EDecodeOutcome::kNotIpv4, 0},
    {"EthernetIpv6", kLinkTypeEthernet, kMacs + "86dd 6000", EDecodeOutcome::kNotIpv4, 0},
    {"Ethernet8023Length", kLinkTypeEthernet, kMacs + "0026 4242 03", EDecodeOutcome::kNotIpv4, 0},
    {"EthernetVlanArp", kLinkTypeEthernet, kMacs + "8100 0014 0806", EDecodeOutcome::kNotIpv4, 0},
    {"EthernetShort", kLinkTypeEthernet, "001b21140001 001b21", EDecodeOutcome::kLinkTruncated, 0},
    {"EthernetVlanCut", kLinkTypeEthernet, kMacs + "8100 00", EDecodeOutcome::kLinkTruncated, 0},
    {"EthernetHeaderOnly", kLinkTypeEthernet, kMacs + "0800", EDecodeOutcome::kOk, 14},
    {"CookedV1", kLinkTypeLinuxSll, "0000 0001 0006 001b210a00020000 0800" + kIpv4Start, EDecodeOutcome::kOk, 16},
    {"CookedV1Ipv6", kLinkTypeLinuxSll, "0000 0001 0006 001b210a00020000 86dd", EDecodeOutcome::kNotIpv4, 0},
    {"CookedV1Short", kLinkTypeLinuxSll, "0000 0001 0006 001b210a0002", EDecodeOutcome::kLinkTruncated, 0},
    {"CookedV2", kLinkTypeLinuxSll2, "0800 0000 00000002 0001 00 06 001b210a00020000" + kIpv4Start, EDecodeOutcome::kOk,
     20},
    {"CookedV2Arp", kLinkTypeLinuxSll2, "0806 0000 00000002 0001 00 06 001b210a00020000", EDecodeOutcome::kNotIpv4, 0},
    {"CookedV2Short", kLinkTypeLinuxSll2, "0800 0000 00000002 0001", EDecodeOutcome::kLinkTruncated, 0},
    {"NullLittleEndian", kLinkTypeNull, "02000000" + kIpv4Start, EDecodeOutcome::kOk, 4},
    {"NullBigEndian", kLinkTypeNull, "00000002" + kIpv4Start, EDecodeOutcome::kOk, 4},
    {"NullIpv6", kLinkTypeNull, "1e000000 6000", EDecodeOutcome::kNotIpv4, 0},
    {"NullShort", kLinkTypeNull, "0200", EDecodeOutcome::kLinkTruncated, 0},
    {"Loop", kLinkTypeLoop, "00000002" + kIpv4Start, EDecodeOutcome::kOk, 4},
    {"RawIpv4", kLinkTypeRaw, kIpv4Start, EDecodeOutcome::kOk, 0},
    {"RawIpv6", kLinkTypeRaw, "6000 0000", EDecodeOutcome::kNotIpv4, 0},
    {"RawEmpty", kLinkTypeRaw, "", EDecodeOutcome::kLinkTruncated, 0},
    {"Ipv4", kLinkTypeIpv4, kIpv4Start, EDecodeOutcome::kOk, 0},
    {"UnknownLinkType", 105, kIpv4Start, EDecodeOutcome::kLinkUnsupported, 0},
};

// The row name becomes part of the test name, so it must be unique in the table and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Frames, LinkLayerTest, testing::ValuesIn(kLinkCases),
                         [](const testing::TestParamInfo<CLinkCase>& info) { return info.param.m_name; });

} // namespace
