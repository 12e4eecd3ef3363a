#include <gtest/gtest.h>

#include <random>

#include "DecodeTestSupport.h"
#include "ppp/Ppp.h"

namespace {

// The frame with its FCS-16 appended, least significant byte first.
Bytes WithFcs(const Bytes& frame)
{
    const std::uint16_t fcs = static_cast<std::uint16_t>(~PppFcs16(View(frame)));
    return Concat({frame, {static_cast<std::uint8_t>(fcs & 0xFF), static_cast<std::uint8_t>(fcs >> 8)}});
}

TEST(PppFcs16, MatchesTheStandardCheckValue)
{
    // CRC-16/X-25 of "123456789" is 0x906E; the register holds its complement.
    EXPECT_EQ(static_cast<std::uint16_t>(~PppFcs16(View(Ascii("123456789")))), 0x906E);
}

TEST(PppFcs16, FrameWithItsFcsGivesTheGoodValue)
{
    EXPECT_EQ(PppFcs16(View(WithFcs(Hex("ff03 0021 4500 0014"))), 0xFFFF), kPppFcsGood);
}

// The register advanced one bit at a time, as the polynomial defines it.
std::uint16_t BitwiseFcs16(const Bytes& bytes, std::uint16_t fcs)
{
    for (const std::uint8_t byte : bytes) {
        fcs ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            fcs = (fcs & 1) != 0 ? static_cast<std::uint16_t>(fcs >> 1 ^ 0x8408) : fcs >> 1;
    }
    return fcs;
}

Bytes RandomBytes(std::mt19937& random, std::size_t size)
{
    std::uniform_int_distribution<int> byte(0, 255);
    Bytes bytes(size);
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>(byte(random));
    return bytes;
}

TEST(PppFcs16, AgreesWithTheBitwiseRegisterForEveryLengthAndStart)
{
    // Lengths around and across the 8-byte blocks, from the initial and from arbitrary registers.
    std::mt19937 random(7);
    for (std::size_t size = 0; size <= 70; ++size) {
        for (const std::uint16_t start : {std::uint16_t{0xFFFF}, std::uint16_t{0x0000}, std::uint16_t{0x1D0F}}) {
            const Bytes bytes = RandomBytes(random, size);
            EXPECT_EQ(PppFcs16(View(bytes), start), BitwiseFcs16(bytes, start)) << "size " << size;
        }
    }
}

struct CUnescapeCase {
    const char* m_name;
    std::string m_escaped;
    EDecodeOutcome m_outcome;
    std::string m_unescaped;
};

class UnescapeHdlcTest : public testing::TestWithParam<CUnescapeCase> {};

TEST_P(UnescapeHdlcTest, UndoesEscapes)
{
    const CUnescapeCase& c = GetParam();
    std::vector<std::uint8_t> out = {0xAA}; // stale content from an earlier frame
    EXPECT_EQ(UnescapeHdlc(View(Hex(c.m_escaped)), out), c.m_outcome);
    if (c.m_outcome == EDecodeOutcome::kOk) {
        EXPECT_EQ(out, Hex(c.m_unescaped));
    }
}

const CUnescapeCase kUnescapeCases[] = {
    {"Plain", "ff 03 00 21 45", EDecodeOutcome::kOk, "ff 03 00 21 45"},
    {"Flag", "7d 5e", EDecodeOutcome::kOk, "7e"},
    {"Escape", "7d 5d", EDecodeOutcome::kOk, "7d"},
    {"ControlCharacters", "ff 7d 23 7d 20 7d 2d 7d 2a", EDecodeOutcome::kOk, "ff 03 00 0d 0a"},
    {"UnneededEscape", "7d 61", EDecodeOutcome::kOk, "41"},
    {"EscapedEscapeAtEnd", "41 7d 5d", EDecodeOutcome::kOk, "41 7d"},
    {"Empty", "", EDecodeOutcome::kOk, ""},
    {"EscapesOnly", "7d 5e 7d 5d 7d 20", EDecodeOutcome::kOk, "7e 7d 00"},
    {"RunsBetweenEscapes", "41 42 43 7d 5e 44 45 7d 5d 7d 5d 46", EDecodeOutcome::kOk, "41 42 43 7e 44 45 7d 7d 46"},
    {"EscapeAfterAWord", "41 42 43 44 45 46 47 48 7d 5e 49", EDecodeOutcome::kOk, "41 42 43 44 45 46 47 48 7e 49"},
    {"EscapeAcrossAWord", "41 42 43 44 45 46 47 7d 5e 48", EDecodeOutcome::kOk, "41 42 43 44 45 46 47 7e 48"},
    {"EscapedByteIsEscape", "7d 7d 41", EDecodeOutcome::kOk, "5d 41"},
    {"EscapeAtEnd", "41 42 7d", EDecodeOutcome::kPppBadEscape, ""},
    {"EscapeEndsAWord", "41 42 43 44 45 46 47 7d", EDecodeOutcome::kPppBadEscape, ""},
    {"LoneEscape", "7d", EDecodeOutcome::kPppBadEscape, ""},
};

INSTANTIATE_TEST_SUITE_P(Frames, UnescapeHdlcTest, testing::ValuesIn(kUnescapeCases),
                         [](const testing::TestParamInfo<CUnescapeCase>& info) { return info.param.m_name; });

TEST(UnescapeHdlc, UndoesRandomEscapingIntoOneReusedBuffer)
{
    // Frames longer and shorter than the one before: the reused buffer must hold exactly the new frame.
    std::mt19937 random(11);
    std::vector<std::uint8_t> out;
    for (const std::size_t size : {40, 3, 200, 0, 17, 64, 1}) {
        const Bytes original = RandomBytes(random, size);
        Bytes escaped;
        for (const std::uint8_t byte : original) {
            if (byte == kHdlcFlag || byte == kHdlcEscape || byte < 0x20) {
                escaped.push_back(kHdlcEscape);
                escaped.push_back(static_cast<std::uint8_t>(byte ^ 0x20));
            } else {
                escaped.push_back(byte);
            }
        }
        ASSERT_EQ(UnescapeHdlc(View(escaped), out), EDecodeOutcome::kOk);
        EXPECT_EQ(out, original) << "size " << size;
    }
}

struct CPppCase {
    const char* m_name;
    Bytes m_frame;
    EPppFcs m_fcs;
    EDecodeOutcome m_outcome;
    std::uint16_t m_protocol;
    std::string m_payload;
};

class PppFrameTest : public testing::TestWithParam<CPppCase> {};

TEST_P(PppFrameTest, ReadsProtocolAndPayload)
{
    const CPppCase& c = GetParam();
    const CPppFrame frame = DecodePppFrame(View(c.m_frame), c.m_fcs);
    EXPECT_EQ(frame.m_outcome, c.m_outcome);
    if (c.m_outcome != EDecodeOutcome::kOk)
        return;
    EXPECT_EQ(frame.m_protocol, c.m_protocol);
    EXPECT_EQ(Bytes(frame.m_payload.m_data, frame.m_payload.m_data + frame.m_payload.Size()), Hex(c.m_payload));
}

const Bytes kBadFcs = Concat({Hex("ff03 0021 4500"), {0x12, 0x34}});

const CPppCase kPppCases[] = {
    {"AddressControlAndProtocol", WithFcs(Hex("ff03 0021 4500 0014")), EPppFcs::kFcs16, EDecodeOutcome::kOk, 0x0021,
     "4500 0014"},
    {"CompressedProtocol", WithFcs(Hex("21 4500 0014")), EPppFcs::kFcs16, EDecodeOutcome::kOk, 0x0021, "4500 0014"},
    {"AddressControlAndCompressedProtocol", WithFcs(Hex("ff03 21 4500")), EPppFcs::kFcs16, EDecodeOutcome::kOk, 0x0021,
     "4500"},
    {"AllStationsWithoutControlIsAProtocol", WithFcs(Hex("ff 21 45")), EPppFcs::kFcs16, EDecodeOutcome::kOk, 0x00FF,
     "21 45"},
    {"NoAddressControl", WithFcs(Hex("c021 0901 0008")), EPppFcs::kFcs16, EDecodeOutcome::kOk, 0xC021, "0901 0008"},
    {"EmptyInformation", WithFcs(Hex("ff03 c021")), EPppFcs::kFcs16, EDecodeOutcome::kOk, 0xC021, ""},
    {"WithoutFcs", Hex("ff03 0021 4500 0014"), EPppFcs::kNone, EDecodeOutcome::kOk, 0x0021, "4500 0014"},
    {"WithoutFcsKeepsLastBytes", kBadFcs, EPppFcs::kNone, EDecodeOutcome::kOk, 0x0021, "4500 1234"},
    {"BadFcs", kBadFcs, EPppFcs::kFcs16, EDecodeOutcome::kPppBadFcs, 0, ""},
    {"TwoBytesBadFcs", Hex("1234"), EPppFcs::kFcs16, EDecodeOutcome::kPppBadFcs, 0, ""},
    {"OnlyFcs", Hex("ff"), EPppFcs::kFcs16, EDecodeOutcome::kPppTooShort, 0, ""},
    {"OnlyAddressControl", WithFcs(Hex("ff03")), EPppFcs::kFcs16, EDecodeOutcome::kPppTooShort, 0, ""},
    {"ProtocolCut", WithFcs(Hex("ff03 00")), EPppFcs::kFcs16, EDecodeOutcome::kPppTooShort, 0, ""},
    {"EmptyWithoutFcs", Bytes(), EPppFcs::kNone, EDecodeOutcome::kPppTooShort, 0, ""},
};

INSTANTIATE_TEST_SUITE_P(Frames, PppFrameTest, testing::ValuesIn(kPppCases),
                         [](const testing::TestParamInfo<CPppCase>& info) { return info.param.m_name; });

} // namespace
