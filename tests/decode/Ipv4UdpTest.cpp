/*
 * Checks how DecodeIpv4 and DecodeUdp bound a payload when the length field and the bytes at hand
 * disagree. Each decoder has its own table of hex packets and is tested alone, so the UDP rows
 * begin at the UDP header. Where the header cannot be used, a zero source address or port is
 * expected. Outcomes such as a fragment or a datagram cut short still expect the header fields and
 * a payload.
 */
#include <gtest/gtest.h>

#include "DecodeTestSupport.h"
#include "ipv4/Ipv4.h"
#include "udp/Udp.h"

namespace {

// 192.168.10.2 -> 192.168.20.1, UDP, total length as given.
std::string Header(const std::string& versionAndLength, const std::string& totalLength,
                   const std::string& fragment = "0000")
{
    // Always 20 bytes, whatever header length the first byte claims, so a row with options appends
    // them itself. The checksum is left zero and rows still expect kOk, so a decoder that verified
    // it would fail here.
    return versionAndLength + "00" + totalLength + "3101" + fragment + "40 11 0000 c0a80a02 c0a81401";
}

const std::string kEightBytes = "0102030405060708";

struct CIpv4Case {
    const char* m_name;
    std::string m_bytes;
    EDecodeOutcome m_outcome;
    std::size_t m_payloadOffset; // where the payload starts, when there is one
    std::size_t m_payloadSize;
};

class Ipv4Test : public testing::TestWithParam<CIpv4Case> {};

TEST_P(Ipv4Test, ReadsHeaderAndBoundsPayload)
{
    const CIpv4Case& c = GetParam();
    const Bytes bytes = Hex(c.m_bytes);
    const CIpv4Packet packet = DecodeIpv4(View(bytes));
    EXPECT_EQ(packet.m_outcome, c.m_outcome);
    // These two outcomes leave no usable header, so the address and payload checks below do not
    // apply. A fragment or a packet cut short goes on to them.
    if (c.m_outcome == EDecodeOutcome::kIpv4Truncated || c.m_outcome == EDecodeOutcome::kIpv4BadHeader) {
        EXPECT_EQ(packet.m_source, 0U);
        return;
    }
    EXPECT_EQ(packet.m_source, 0xC0A80A02U);
    EXPECT_EQ(packet.m_destination, 0xC0A81401U);
    EXPECT_EQ(packet.m_protocol, kIpProtocolUdp);
    EXPECT_EQ(packet.m_payload.Size(), c.m_payloadSize);
    if (c.m_payloadSize != 0) {
        // The payload must be a view into the input, not a copy, which is why the bytes are kept
        // in a local that outlives the packet.
        EXPECT_EQ(packet.m_payload.m_data, bytes.data() + c.m_payloadOffset);
    }
}

// The payload is the total length less the header, limited to what is there: 0018 is 24, so 4 of
// the 8 bytes count, while 0040 is 64 and all 8 are kept as cut short. Fragment 0064 is a non-zero
// offset, and 4000 sets only the don't-fragment bit. ShorterThanHeader cuts text, not bytes: 38
// characters less 4 spaces are 34 digits, or 17 bytes.
const CIpv4Case kIpv4Cases[] = {
    {"Plain", Header("45", "001c") + kEightBytes, EDecodeOutcome::kOk, 20, 8},
    {"WithOptions", Header("46", "0020") + "01010101" + kEightBytes, EDecodeOutcome::kOk, 24, 8},
    {"HeaderOnly", Header("45", "0014"), EDecodeOutcome::kOk, 20, 0},
    {"LinkPaddingExcluded", Header("45", "0018") + kEightBytes, EDecodeOutcome::kOk, 20, 4},
    {"CutByCapture", Header("45", "0040") + kEightBytes, EDecodeOutcome::kIpv4CutShort, 20, 8},
    {"MoreFragments", Header("45", "001c", "2000") + kEightBytes, EDecodeOutcome::kIpv4Fragment, 20, 8},
    {"LaterFragment", Header("45", "001c", "0064") + kEightBytes, EDecodeOutcome::kIpv4Fragment, 20, 8},
    {"DontFragmentIsNoFragment", Header("45", "001c", "4000") + kEightBytes, EDecodeOutcome::kOk, 20, 8},
    {"ShorterThanHeader", Header("45", "001c").substr(0, 38), EDecodeOutcome::kIpv4Truncated, 0, 0},
    {"OptionsCut", Header("4f", "0040") + kEightBytes, EDecodeOutcome::kIpv4Truncated, 0, 0},
    {"Version6", Header("65", "001c") + kEightBytes, EDecodeOutcome::kIpv4BadHeader, 0, 0},
    {"HeaderLengthBelowMinimum", Header("44", "001c") + kEightBytes, EDecodeOutcome::kIpv4BadHeader, 0, 0},
    {"TotalLengthBelowHeader", Header("45", "0010") + kEightBytes, EDecodeOutcome::kIpv4BadHeader, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Headers, Ipv4Test, testing::ValuesIn(kIpv4Cases),
                         [](const testing::TestParamInfo<CIpv4Case>& info) { return info.param.m_name; });

struct CUdpCase {
    const char* m_name;
    std::string m_bytes;
    EDecodeOutcome m_outcome;
    std::size_t m_payloadSize;
};

class UdpTest : public testing::TestWithParam<CUdpCase> {};

TEST_P(UdpTest, ReadsPortsAndBoundsPayload)
{
    const CUdpCase& c = GetParam();
    const Bytes bytes = Hex(c.m_bytes);
    const CUdpDatagram udp = DecodeUdp(View(bytes));
    EXPECT_EQ(udp.m_outcome, c.m_outcome);
    // HeaderCut contains both ports in its 7 bytes, yet the source port must read as zero: nothing
    // is reported from a partial header.
    if (c.m_outcome == EDecodeOutcome::kUdpTruncated) {
        EXPECT_EQ(udp.m_sourcePort, 0);
        EXPECT_TRUE(udp.m_payload.Empty());
        return;
    }
    EXPECT_EQ(udp.m_sourcePort, 5060);
    EXPECT_EQ(udp.m_destinationPort, 5061);
    EXPECT_EQ(udp.m_payload.Size(), c.m_payloadSize);
    if (c.m_payloadSize != 0) {
        EXPECT_EQ(udp.m_payload.m_data, bytes.data() + 8);
    }
}

// The length field counts the 8 header bytes: 000a is 10, which leaves 2 of the 4 bytes as
// payload. A length that is past the end or below 8 cannot bound the payload, so all 4 bytes are
// expected along with the error.
const CUdpCase kUdpCases[] = {
    {"Exact", "13c4 13c5 000c 0000 41424344", EDecodeOutcome::kOk, 4},
    {"TrailingBytesExcluded", "13c4 13c5 000a 0000 41424344", EDecodeOutcome::kOk, 2},
    {"Empty", "13c4 13c5 0008 0000", EDecodeOutcome::kOk, 0},
    {"LengthPastEnd", "13c4 13c5 0020 0000 41424344", EDecodeOutcome::kUdpCutShort, 4},
    {"LengthBelowHeader", "13c4 13c5 0004 0000 41424344", EDecodeOutcome::kUdpBadLength, 4},
    {"HeaderCut", "13c4 13c5 000c 00", EDecodeOutcome::kUdpTruncated, 0},
};

INSTANTIATE_TEST_SUITE_P(Datagrams, UdpTest, testing::ValuesIn(kUdpCases),
                         [](const testing::TestParamInfo<CUdpCase>& info) { return info.param.m_name; });

} // namespace
