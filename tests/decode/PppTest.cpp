/*
 * Checks the three steps that turn an escaped PPP frame into protocol and payload: undoing HDLC
 * escapes, the FCS-16, and reading the header. The first two have several implementations, and
 * each one the build lists runs through the same parameterised tests. FCS kernels are compared
 * with a plain bitwise register, unescape kernels with a table of cases and with the portable
 * kernel. WithFcs makes valid frames for both the checksum and the header tests. The random
 * generators have fixed seeds, so a failure repeats with the same bytes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <string>

#include "DecodeTestSupport.h"
#include "ppp/Ppp.h"
#include "ppp/PppKernels.h"

// Implementations print as their names.
template <typename FKernel> void PrintTo(const CPppKernel<FKernel>& kernel, std::ostream* out)
{
    *out << kernel.m_name;
}

namespace {

// The frame with its FCS-16 appended, least significant byte first.
Bytes WithFcs(const Bytes& frame)
{
    // The check sequence is the complement of the register. For "123456789" it is 0x906E and is
    // appended as 6E 90.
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
    // Running the register over a frame and its own check sequence ends in one constant whatever
    // the frame holds, so a receiver need not cut the last two bytes off first.
    EXPECT_EQ(PppFcs16(View(WithFcs(Hex("ff03 0021 4500 0014"))), 0xFFFF), kPppFcsGood);
}

// The register advanced one bit at a time, as the polynomial defines it.
std::uint16_t BitwiseFcs16(const Bytes& bytes, std::uint16_t fcs)
{
    for (const std::uint8_t byte : bytes) {
        fcs ^= byte;
        // Bits leave at the low end, so the polynomial 0x1021 appears reversed as 0x8408. A
        // register of 0x0001 shifts to 0 and becomes 0x8408; 0x0002 just shifts to 0x0001.
        for (int bit = 0; bit < 8; ++bit)
            fcs = (fcs & 1) != 0 ? static_cast<std::uint16_t>(fcs >> 1 ^ 0x8408) : fcs >> 1;
    }
    return fcs;
}

Bytes RandomBytes(std::mt19937& random, std::size_t size)
{
    // Drawn as int because the standard does not allow the distribution over a byte type.
    std::uniform_int_distribution<int> byte(0, 255);
    Bytes bytes(size);
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>(byte(random));
    return bytes;
}

// Each implementation this build has, by name; those the processor lacks are skipped.
template <typename FKernel> std::string KernelName(const testing::TestParamInfo<CPppKernel<FKernel>>& info)
{
    return info.param.m_name;
}

template <typename FKernel> class KernelTest : public testing::TestWithParam<CPppKernel<FKernel>> {
protected:
    // A skip in SetUp keeps the test body from running, so an unsupported kernel is not called.
    // The `this->` is needed because the base class depends on the template parameter.
    void SetUp() override
    {
        if (!this->GetParam().m_isSupported())
            GTEST_SKIP() << "this processor lacks the instructions of " << this->GetParam().m_name;
    }
    FKernel Kernel() const { return this->GetParam().m_function; }
};

using Fcs16KernelTest = KernelTest<FPppFcs16>;

TEST_P(Fcs16KernelTest, AgreesWithTheBitwiseRegisterForEveryLengthAndStart)
{
    // Lengths across the blocks of every implementation, from every alignment, from arbitrary registers.
    std::mt19937 random(7);
    // The furthest read is offset 15 with size 300, ending at 315 of the 316 bytes.
    const Bytes bytes = RandomBytes(random, 300 + 16);
    for (std::size_t offset = 0; offset < 16; ++offset) {
        for (std::size_t size = 0; size <= 300; ++size) {
            const auto start = static_cast<std::uint16_t>(random());
            // The reference works on a copy, while the kernel reads in place at the offset;
            // handing it the copy would lose the varied alignment.
            const Bytes slice(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                              bytes.begin() + static_cast<std::ptrdiff_t>(offset + size));
            ASSERT_EQ(Kernel()(CByteView(bytes.data() + offset, size), start), BitwiseFcs16(slice, start))
                << "size " << size << " at offset " << offset;
        }
    }
}

TEST_P(Fcs16KernelTest, AgreesWithTheBitwiseRegisterOnLargeInputs)
{
    std::mt19937 random(8);
    // 1031 and 65549 bytes: neither is a multiple of a power-of-two block, so a tail is left after
    // the blocks.
    for (const std::size_t size : {1024 + 7, 64 * 1024 + 13}) {
        const Bytes bytes = RandomBytes(random, size);
        EXPECT_EQ(Kernel()(View(bytes), 0xFFFF), BitwiseFcs16(bytes, 0xFFFF)) << "size " << size;
        EXPECT_EQ(Kernel()(View(WithFcs(bytes)), 0xFFFF), kPppFcsGood) << "size " << size;
    }
}

INSTANTIATE_TEST_SUITE_P(Implementations, Fcs16KernelTest, testing::ValuesIn(PppFcs16Kernels()), KernelName<FPppFcs16>);

// Escaped input and the expected result, both in hex. m_unescaped is compared when the outcome is
// kOk; the failing cases leave it empty.
struct CUnescapeCase {
    const char* m_name;
    std::string m_escaped;
    EDecodeOutcome m_outcome;
    std::string m_unescaped;
};

using UnescapeKernelTest = KernelTest<FHdlcUnescape>;

// The word cases place an escape around the edge of 8 bytes: the pair begins at byte 8, or has its
// 7d at byte 7 and its partner at byte 8, or the 7d is byte 7 and the last of the input. In "7d 7d
// 41" the second 7d is the escaped byte, giving 5d, and must not start another pair with 41.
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

TEST_P(UnescapeKernelTest, UndoesEscapes)
{
    for (const CUnescapeCase& c : kUnescapeCases) {
        std::vector<std::uint8_t> out = {0xAA}; // stale content from an earlier frame
        EXPECT_EQ(UnescapeHdlcWith(Kernel(), View(Hex(c.m_escaped)), out), c.m_outcome) << c.m_name;
        if (c.m_outcome == EDecodeOutcome::kOk) {
            EXPECT_EQ(out, Hex(c.m_unescaped)) << c.m_name;
        }
    }
}

// The kernel's and the portable one's results on `escaped`, each read from and written to
// exactly the room they are given, so that the sanitizer build catches a step outside it.
testing::AssertionResult SameAsPortable(FHdlcUnescape kernel, const Bytes& escaped)
{
    const auto run = [&escaped](FHdlcUnescape unescape) -> std::optional<Bytes> {
        const Bytes in = escaped; // no spare capacity
        // Room of the input's size is enough, since a pair shrinks to one byte and other bytes are
        // copied.
        const std::unique_ptr<std::uint8_t[]> room(new std::uint8_t[in.size()]);
        const std::uint8_t* const first = room.get();
        const std::uint8_t* const end = unescape(in.data(), in.data() + in.size(), room.get());
        // A null end is the kernel's report of a bad escape. As nullopt it differs from an empty
        // result, which an empty input gives: even an array of size 0 has a non-null address.
        if (end == nullptr)
            return std::nullopt;
        return Bytes(first, end);
    };
    const std::optional<Bytes> expected = run(HdlcUnescapeKernels().Portable());
    const std::optional<Bytes> actual = run(kernel);
    // Two failures count as equal, so a kernel must also reject exactly what the portable one
    // rejects.
    if (actual == expected)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "differs from the portable result on " << testing::PrintToString(escaped);
}

TEST_P(UnescapeKernelTest, AgreesWithPortableOnEveryEscapePatternAcrossBlockEdges)
{
    // Every pattern of escape bytes over 16 positions, placed across the 16- and 32-byte block
    // edges: runs of escapes of every length and parity, pairs cut by an edge, escapes last.
    std::mt19937 random(5);
    Bytes background = RandomBytes(random, 64);
    // Chance escapes are replaced, so that the pattern alone decides where escapes stand.
    std::replace(background.begin(), background.end(), kHdlcEscape, std::uint8_t{0x41});
    // The 16 positions cover bytes 0 to 15, 9 to 24, 24 to 39 and 31 to 46. The second range
    // crosses the edge at 16, the third the edge at 32, and the last has that edge right after its
    // first position.
    for (const std::size_t offset : {0, 9, 24, 31}) {
        for (std::uint32_t pattern = 0; pattern < 0x10000; ++pattern) {
            Bytes escaped(background.begin(), background.begin() + static_cast<std::ptrdiff_t>(offset + 16));
            // Bit 0 is the first position: pattern 0x8001 puts escapes at the first and the last
            // of the 16.
            for (std::size_t bit = 0; bit < 16; ++bit)
                if ((pattern >> bit & 1) != 0)
                    escaped[offset + bit] = kHdlcEscape;
            // The input ends with the pattern here, so an unpaired escape in the last position
            // must fail.
            ASSERT_TRUE(SameAsPortable(Kernel(), escaped)) << "offset " << offset;
            // With 24 more bytes behind it, the same last escape has a partner and the result is
            // valid.
            escaped.insert(escaped.end(), background.begin() + 40, background.end());
            ASSERT_TRUE(SameAsPortable(Kernel(), escaped)) << "offset " << offset << ", followed by bytes";
        }
    }
}

TEST_P(UnescapeKernelTest, AgreesWithPortableOnRandomFramesOfEveryLength)
{
    // Sparse and dense escapes, every length up to 300, and large frames.
    std::mt19937 random(6);
    std::bernoulli_distribution sparse(0.03);
    std::bernoulli_distribution dense(0.4);
    for (std::size_t size = 0; size <= 300; ++size) {
        // Pointers, because the elements of a braced list are const and drawing from a
        // distribution is not a const call.
        for (std::bernoulli_distribution* isEscape : {&sparse, &dense}) {
            Bytes escaped = RandomBytes(random, size);
            for (auto& byte : escaped)
                byte = (*isEscape)(random) ? kHdlcEscape : byte;
            ASSERT_TRUE(SameAsPortable(Kernel(), escaped)) << "size " << size;
        }
    }
    for (const std::size_t size : {4096 + 5, 64 * 1024}) {
        Bytes escaped = RandomBytes(random, size);
        for (auto& byte : escaped)
            byte = sparse(random) ? kHdlcEscape : byte;
        EXPECT_TRUE(SameAsPortable(Kernel(), escaped)) << "size " << size;
    }
}

TEST_P(UnescapeKernelTest, UndoesFramesOfOnlyEscapesAndOfNone)
{
    std::mt19937 random(9);
    // Sizes on and next to 16, 32 and 64 meet full blocks with nothing, or one byte, left over.
    for (const std::size_t size : {0, 1, 2, 15, 16, 17, 31, 32, 33, 63, 64, 65, 300, 301, 64 * 1024}) {
        std::vector<std::uint8_t> out;
        // Nothing but escapes: pairs of 7D 7D, unless one is left over at the end.
        const Bytes escapes(size, kHdlcEscape);
        // Size 16 is eight pairs; size 17 is eight pairs and an escape without its byte, which
        // fails the whole frame.
        const EDecodeOutcome expected = size % 2 == 0 ? EDecodeOutcome::kOk : EDecodeOutcome::kPppBadEscape;
        ASSERT_EQ(UnescapeHdlcWith(Kernel(), View(escapes), out), expected) << "size " << size;
        // 7D with 0x20 flipped is 5D, hence half as many 5D bytes. On failure the buffer must be
        // empty, although it held the plain bytes of the previous size: size 15 fails after 2
        // bytes were left in it.
        EXPECT_EQ(out, size % 2 == 0 ? Bytes(size / 2, 0x5D) : Bytes()) << "size " << size;
        // No escape at all: the bytes as they are.
        Bytes plain = RandomBytes(random, size);
        // 7D becomes 41, so the input has nothing to undo and must come out unchanged.
        std::replace(plain.begin(), plain.end(), kHdlcEscape, std::uint8_t{0x41});
        ASSERT_EQ(UnescapeHdlcWith(Kernel(), View(plain), out), EDecodeOutcome::kOk) << "size " << size;
        EXPECT_EQ(out, plain) << "size " << size;
    }
}

INSTANTIATE_TEST_SUITE_P(Implementations, UnescapeKernelTest, testing::ValuesIn(HdlcUnescapeKernels()),
                         KernelName<FHdlcUnescape>);

TEST(UnescapeHdlc, UndoesRandomEscapingIntoOneReusedBuffer)
{
    // Frames longer and shorter than the one before: the reused buffer must hold exactly the new frame.
    std::mt19937 random(11);
    std::vector<std::uint8_t> out;
    for (const std::size_t size : {40, 3, 200, 0, 17, 64, 1}) {
        const Bytes original = RandomBytes(random, size);
        Bytes escaped;
        for (const std::uint8_t byte : original) {
            // Escapes the flag, the escape itself and the control characters, as a sender would:
            // 0A becomes 7D 2A, and 7E becomes 7D 5E.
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

// A frame as the decoder gets it, without flags and with its escapes undone. m_fcs says whether
// the last two bytes are to be checked and cut off; protocol and payload count for kOk alone.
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
    // A rejected frame is judged by its outcome; its other fields are not compared.
    if (c.m_outcome != EDecodeOutcome::kOk)
        return;
    EXPECT_EQ(frame.m_protocol, c.m_protocol);
    EXPECT_EQ(Bytes(frame.m_payload.m_data, frame.m_payload.m_data + frame.m_payload.Size()), Hex(c.m_payload));
}

// Stands before the table because globals of one source file are initialised in order, and the
// table copies it. Checked, its last two bytes are a wrong FCS; unchecked, they are payload.
const Bytes kBadFcs = Concat({Hex("ff03 0021 4500"), {0x12, 0x34}});

// An odd first byte is a whole protocol number, an even one needs a second byte: 21 reads as
// 0x0021, c0 21 as 0xC021, and a lone 00 is too short. ff is skipped as an address only together
// with 03; in "ff 21 45" it is odd and so becomes protocol 0x00FF. A frame may end right after its
// protocol, but one shorter than its check sequence is too short.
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

// The case names become test names, so they must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Frames, PppFrameTest, testing::ValuesIn(kPppCases),
                         [](const testing::TestParamInfo<CPppCase>& info) { return info.param.m_name; });

} // namespace
