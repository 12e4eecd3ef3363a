/*
 * Checks that DecodeGre finds the protocol, the key and the payload of a GRE packet, and reports
 * the right outcome for a header it must refuse. Each table row holds one packet as hex text with
 * the result expected of it. The test body turns the text into bytes, decodes a view of them and
 * compares field by field.
 */
#include <gtest/gtest.h>

#include "DecodeTestSupport.h"
#include "gre/Gre.h"

namespace {

// Must stay above the case table: both are initialised at run time, in the order they are defined,
// and the rows append this string.
const std::string kPayload = "7e ff 03";

struct CGreCase {
    const char* m_name;
    std::string m_bytes;
    EDecodeOutcome m_outcome;
    std::uint16_t m_protocol;
    bool m_hasKey;
    std::uint32_t m_key;
    std::size_t m_payloadOffset; // with kOk
};

class GreTest : public testing::TestWithParam<CGreCase> {};

TEST_P(GreTest, ReadsKeyProtocolAndPayload)
{
    const CGreCase& c = GetParam();
    const Bytes bytes = Hex(c.m_bytes);
    const CGrePacket gre = DecodeGre(View(bytes));
    EXPECT_EQ(gre.m_outcome, c.m_outcome);
    EXPECT_EQ(gre.m_protocol, c.m_protocol);
    EXPECT_EQ(gre.m_hasKey, c.m_hasKey);
    // The key is compared on failures too: KeyCut holds all four key bytes but only half the
    // sequence number, and still expects no key.
    EXPECT_EQ(gre.m_key, c.m_key);
    if (c.m_outcome == EDecodeOutcome::kOk) {
        EXPECT_EQ(gre.m_payload.Size(), bytes.size() - c.m_payloadOffset);
        // KeyOnly has 8 bytes and offset 8, so its payload is empty and where it points does not
        // matter.
        if (!gre.m_payload.Empty()) {
            EXPECT_EQ(gre.m_payload.m_data, bytes.data() + c.m_payloadOffset);
        }
    } else {
        EXPECT_TRUE(gre.m_payload.Empty());
    }
}

// Offsets are the 4 base bytes plus 4 for each optional field: flags b000 add checksum, key and
// sequence, giving 16. Under protocol 88d2 attributes follow, each a type byte, a length byte and
// the value, and the type's top bit marks the last. So 040100 830101 adds 6 to 12, giving 18.
const CGreCase kGreCases[] = {
    {"NoOptions", "0000 0800" + kPayload, EDecodeOutcome::kOk, 0x0800, false, 0, 4},
    {"Key", "2000 8881 1a2b3c4d" + kPayload, EDecodeOutcome::kOk, 0x8881, true, 0x1A2B3C4D, 8},
    {"KeyOnly", "2000 8881 1a2b3c4d", EDecodeOutcome::kOk, 0x8881, true, 0x1A2B3C4D, 8},
    {"KeyAndSequence", "3000 8881 1a2b3c4d 00000001" + kPayload, EDecodeOutcome::kOk, 0x8881, true, 0x1A2B3C4D, 12},
    {"ChecksumBeforeKey", "b000 8881 abcd0000 1a2b3c4d 00000001" + kPayload, EDecodeOutcome::kOk, 0x8881, true,
     0x1A2B3C4D, 16},
    {"ReservedBitsIgnored", "2078 8881 1a2b3c4d" + kPayload, EDecodeOutcome::kOk, 0x8881, true, 0x1A2B3C4D, 8},
    {"EnhancedKeyReadWhole", "3081 880b 021c 0042 00000007 00000006" + kPayload, EDecodeOutcome::kOk, 0x880B, true,
     0x021C0042, 16},
    {"EnhancedWithoutAck", "3001 880b 021c 0042 00000007" + kPayload, EDecodeOutcome::kOk, 0x880B, true, 0x021C0042,
     12},
    {"AckBitOfVersionZeroIgnored", "2080 8881 1a2b3c4d" + kPayload, EDecodeOutcome::kOk, 0x8881, true, 0x1A2B3C4D, 8},
    {"ThreeGppTwoAttributesSkipped", "3000 88d2 1a2b3c4d 00000000 040100 830101" + kPayload, EDecodeOutcome::kOk,
     0x88D2, true, 0x1A2B3C4D, 18},
    {"ThreeGppTwoEmptyLastAttribute", "2000 88d2 1a2b3c4d 8400" + kPayload, EDecodeOutcome::kOk, 0x88D2, true,
     0x1A2B3C4D, 10},
    {"ThreeGppTwoAttributesEndThePacket", "2000 88d2 1a2b3c4d 040100 830101", EDecodeOutcome::kOk, 0x88D2, true,
     0x1A2B3C4D, 14},
    {"ThreeGppTwoAttributesWithoutLast", "2000 88d2 1a2b3c4d 040100 030101", EDecodeOutcome::kGreTruncated, 0x88D2,
     false, 0, 0},
    {"ThreeGppTwoAttributePastEnd", "2000 88d2 1a2b3c4d 8405 0000", EDecodeOutcome::kGreTruncated, 0x88D2, false, 0, 0},
    {"BaseHeaderCut", "2000 88", EDecodeOutcome::kGreTruncated, 0, false, 0, 0},
    {"KeyCut", "3000 8881 1a2b3c4d 0000", EDecodeOutcome::kGreTruncated, 0x8881, false, 0, 0},
    {"Routing", "6000 8881 1a2b3c4d" + kPayload, EDecodeOutcome::kGreUnknownFlags, 0x8881, false, 0, 0},
    {"StrictSourceRoute", "2800 8881 1a2b3c4d" + kPayload, EDecodeOutcome::kGreUnknownFlags, 0x8881, false, 0, 0},
    {"Recursion", "2100 8881 1a2b3c4d" + kPayload, EDecodeOutcome::kGreUnknownFlags, 0x8881, false, 0, 0},
    {"Version2", "2002 8881 1a2b3c4d" + kPayload, EDecodeOutcome::kGreUnknownFlags, 0x8881, false, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Headers, GreTest, testing::ValuesIn(kGreCases),
                         [](const testing::TestParamInfo<CGreCase>& info) { return info.param.m_name; });

} // namespace
