/*
 * Builds A11 messages byte by byte and checks what DecodeA11 reads from them: the outcome, the
 * message type and the session key. Small helpers make a fixed header and the extensions that
 * follow it, in a form with a one-byte length and one with a two-byte length, and the table of
 * cases joins them into whole messages. A single parameterized test runs over the table. Type and
 * key carry their own presence flags, because a message that ends in an error may still have
 * yielded either of them.
 */
#include <gtest/gtest.h>

#include "DecodeTestSupport.h"
#include "a11/A11.h"

namespace {

// A fixed header of the type's length: the type byte, then zeros.
Bytes Header(std::uint8_t type, std::size_t length)
{
    // The length must be at least 1, as the type is written into the first byte.
    Bytes header(length, 0);
    header[0] = type;
    return header;
}

Bytes Extension(std::uint8_t type, const Bytes& data)
{
    // The length byte counts the data alone, without the type and length bytes. It is cut to 8
    // bits, so data must stay within 255 bytes; longer data needs LongExtension.
    return Concat({{type, static_cast<std::uint8_t>(data.size())}, data});
}

Bytes LongExtension(std::uint8_t type, const Bytes& data)
{
    // A zero byte follows the type, then the length of the data with its high byte first: 300
    // bytes of data give 01 2c.
    return Concat(
        {{type, 0, static_cast<std::uint8_t>(data.size() >> 8), static_cast<std::uint8_t>(data.size())}, data});
}

// Protocol type 0x8881, the key, then the rest of a real extension (MN session reference, MSID).
Bytes SessionSpecific(const std::string& key)
{
    // The key is given as eight hex digits, so that its four bytes directly follow the two of the
    // protocol type.
    return Extension(39, Hex("8881" + key + "0000 0001 0006 08 1300214365870910"));
}

// Must be defined before the table of cases, which copies it while this file's constants are
// initialized in order. It puts a 20-byte extension of another type in front of a key, which the
// decoder has to step over.
const Bytes kAuthenticator = Extension(32, Hex("00000100 2fb3a050b54b7f8f0a7c97f8fe88d373"));
// 300 bytes of vendor data: read with a 1-byte length, its length byte would be 0x01.
const Bytes kLongCvse = LongExtension(38, Concat({Hex("0000159f 0901"), Bytes(294, 0x27)}));

// One message and what decoding it must give; m_type and m_key are compared only when their flag
// is set, and are 0 in the table otherwise.
struct CA11Case {
    const char* m_name;
    Bytes m_message;
    EDecodeOutcome m_outcome;
    bool m_hasType;
    std::uint8_t m_type;
    bool m_hasKey;
    std::uint32_t m_key;
};

class A11Test : public testing::TestWithParam<CA11Case> {};

TEST_P(A11Test, ReadsTypeAndSessionKey)
{
    const CA11Case& c = GetParam();
    const CA11Message message = DecodeA11(View(c.m_message));
    EXPECT_EQ(message.m_outcome, c.m_outcome);
    EXPECT_EQ(message.m_hasType, c.m_hasType);
    if (c.m_hasType) {
        EXPECT_EQ(message.m_type, c.m_type);
    }
    // Checked whatever the outcome: a key found before a later extension overruns is still
    // reported.
    EXPECT_EQ(message.m_hasKey, c.m_hasKey);
    if (c.m_hasKey) {
        EXPECT_EQ(message.m_key, c.m_key);
    }
}

// The error cases differ by very little from good ones. A request of 23 bytes is one short of its
// header, yet its type is reported. "27 20" announces 32 bytes of data where 6 follow, and "8881
// 1a2b3c" holds 5 bytes where protocol type and key need 6. An unknown type gives no key even
// though a session extension follows its header.
const CA11Case kA11Cases[] = {
    {"RequestKeyAfterAuthenticator", Concat({Header(1, 24), kAuthenticator, SessionSpecific("1a2b3c4d")}),
     EDecodeOutcome::kOk, true, 1, true, 0x1A2B3C4D},
    {"RequestKeyAfterLongCvse", Concat({Header(1, 24), kLongCvse, SessionSpecific("1a2b3c4d"), kAuthenticator}),
     EDecodeOutcome::kOk, true, 1, true, 0x1A2B3C4D},
    {"GeneralizedAuthenticationIsLong",
     Concat({Header(1, 24), LongExtension(36, Bytes(0x120, 0x27)), SessionSpecific("00000007")}), EDecodeOutcome::kOk,
     true, 1, true, 7},
    {"OldCvseIsLong", Concat({Header(3, 20), LongExtension(37, Bytes(0x130, 0x27)), SessionSpecific("00000009")}),
     EDecodeOutcome::kOk, true, 3, true, 9},
    {"ReplyHeaderIsTwenty", Concat({Header(3, 20), SessionSpecific("cafe0001")}), EDecodeOutcome::kOk, true, 3, true,
     0xCAFE0001},
    {"UpdateWithVendorExtension",
     Concat({Header(20, 20), Extension(134, Hex("0000 0000159f 0701 c1")), SessionSpecific("00000001")}),
     EDecodeOutcome::kOk, true, 20, true, 1},
    {"Acknowledge", Concat({Header(21, 20), SessionSpecific("00000002")}), EDecodeOutcome::kOk, true, 21, true, 2},
    {"SessionUpdate", Concat({Header(22, 20), SessionSpecific("00000003")}), EDecodeOutcome::kOk, true, 22, true, 3},
    {"SessionUpdateAck", Concat({Header(23, 20), SessionSpecific("00000004")}), EDecodeOutcome::kOk, true, 23, true, 4},
    {"FirstSessionExtensionWins", Concat({Header(1, 24), SessionSpecific("00000001"), SessionSpecific("00000002")}),
     EDecodeOutcome::kOk, true, 1, true, 1},
    {"KeyOnlyExtension", Concat({Header(1, 24), Extension(39, Hex("8881 00000005"))}), EDecodeOutcome::kOk, true, 1,
     true, 5},
    {"NoExtensions", Header(1, 24), EDecodeOutcome::kOk, true, 1, false, 0},
    {"Empty", Bytes(), EDecodeOutcome::kA11ShortHeader, false, 0, false, 0},
    {"RequestShortOfTwentyFour", Header(1, 23), EDecodeOutcome::kA11ShortHeader, true, 1, false, 0},
    {"ReplyShortOfTwenty", Header(3, 19), EDecodeOutcome::kA11ShortHeader, true, 3, false, 0},
    {"UnknownType", Concat({Header(2, 24), SessionSpecific("00000001")}), EDecodeOutcome::kA11UnknownType, true, 2,
     false, 0},
    {"SessionExtensionPastEnd", Concat({Header(1, 24), Hex("27 20 8881 1a2b3c4d")}),
     EDecodeOutcome::kA11ExtensionOverrun, true, 1, false, 0},
    {"LongExtensionPastEndAfterKey", Concat({Header(1, 24), SessionSpecific("1a2b3c4d"), Hex("26 00 0010 0000")}),
     EDecodeOutcome::kA11ExtensionOverrun, true, 1, true, 0x1A2B3C4D},
    {"LongExtensionHeaderCut", Concat({Header(1, 24), Hex("26 00 00")}), EDecodeOutcome::kA11ExtensionOverrun, true, 1,
     false, 0},
    {"LoneExtensionType", Concat({Header(1, 24), kAuthenticator, Hex("27")}), EDecodeOutcome::kA11ExtensionOverrun,
     true, 1, false, 0},
    {"SessionExtensionWithoutRoomForKey", Concat({Header(1, 24), Extension(39, Hex("8881 1a2b3c"))}),
     EDecodeOutcome::kA11ExtensionOverrun, true, 1, false, 0},
};

// The case names become part of the test names, so GoogleTest needs them unique and made of
// letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Messages, A11Test, testing::ValuesIn(kA11Cases),
                         [](const testing::TestParamInfo<CA11Case>& info) { return info.param.m_name; });

} // namespace
