// The decoder and tshark read the same captures alike, frame by frame.
#include <gtest/gtest.h>

#include <fstream>

#include "PcapngBuilder.h"
#include "TsharkAgreement.h"
#include "capture/CCaptureSource.h"
#include "defrag/CIpv4Reassembler.h"
#include "link/LinkLayer.h"

namespace {

class TsharkAgreementTest : public testing::TestWithParam<std::string> {};

TEST_P(TsharkAgreementTest, FrameByFrame)
{
    const CDecodeRun run = DecodeCapture(GetParam());
    // The assertion ends the test here, so a failed run is reported by its own error and not as a
    // list of disagreements with tshark.
    ASSERT_FALSE(run.m_failed) << run.m_error;
    ExpectFrameByFrameAgreement(GetParam(), run, run.m_counters.m_frames);
}

INSTANTIATE_TEST_SUITE_P(Captures, TsharkAgreementTest, testing::ValuesIn(AgreementCaptures()),
                         [](const testing::TestParamInfo<std::string>& info) { return CaptureTestName(info.param); });

// Frame count, each frame's link type and its time as tshark's epoch column prints it.
void ExpectFramesAgree(const std::string& path)
{
    const std::vector<CTsharkFrame> expected = RunTsharkFrames(path);
    CCaptureSource source;
    ASSERT_TRUE(source.Open(path)) << source.Error();
    std::size_t count = 0;
    CCaptureFrame frame;
    while (source.Next(frame)) {
        // Guards the index on the next line and fires when the source gives more frames than
        // tshark; the count after the loop catches the opposite.
        ASSERT_LT(count, expected.size()) << "tshark reads fewer frames of " << path;
        const CTsharkFrame& tshark = expected[count++];
        EXPECT_EQ(frame.m_number, tshark.m_number);
        EXPECT_EQ(frame.m_linkType, tshark.m_linkType) << "frame " << frame.m_number;
        EXPECT_EQ(EpochText(frame.m_time), tshark.m_time) << "frame " << frame.m_number;
    }
    // The end of the loop alone does not tell the end of the capture from a failed read, so the
    // error text must be empty too.
    EXPECT_EQ(source.Error(), "");
    EXPECT_EQ(count, expected.size()) << path;
}

class TsharkFramesTest : public testing::TestWithParam<std::string> {};

TEST_P(TsharkFramesTest, FramesLinkTypesAndTimes) { ExpectFramesAgree(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Captures, TsharkFramesTest, testing::ValuesIn(AgreementCaptures()),
                         [](const testing::TestParamInfo<std::string>& info) { return CaptureTestName(info.param); });

TEST(TsharkFrames, EveryTimeResolutionOffsetAndByteOrder)
{
    const Bytes frame = Hex("45 00 00 14 00 01 00 00 40 11 00 00 0a 00 00 01 0a 00 00 02");
    struct CInterface {
        // The pcapng if_tsresol byte: a plain value n means units of 10^-n seconds, one with the
        // top bit set units of 2^-n. Left out, the unit is a microsecond.
        std::optional<std::uint8_t> m_resolution;
        std::optional<std::int64_t> m_offset;
        std::uint64_t m_count;
    };
    // Each count is in its interface's own unit, and the offset adds whole seconds. With 0x80 |
    // 10, 1024 * 5 + 512 units are 5.5 s; the last entry is 1700000000.25 s less 1700000001 s, so
    // -0.75 s, a time before the epoch.
    const CInterface interfaces[] = {
        {std::nullopt, std::nullopt, 1700000000123456},
        {9, std::nullopt, 1700000000123456789},
        {3, std::nullopt, 1700000000123},
        {0, std::nullopt, 1700000000},
        {7, std::nullopt, 17000000001234567},
        {1, std::nullopt, 17},
        {0x80 | 10, std::nullopt, 1024 * 5 + 512},
        {0x80 | 20, std::nullopt, (std::uint64_t{1} << 20) * 3 + 1},
        {0x80 | 30, 1700000000, (std::uint64_t{1} << 30) + 7},
        {6, -1700000000, 1700000000000001},
        {6, -1700000001, 1700000000250000},
    };
    CPcapngBuilder builder;
    // Interface numbers start again at 0 in each section, so the same ids serve both byte orders.
    for (const bool bigEndian : {true, false}) {
        builder.Section(bigEndian);
        for (const CInterface& interface : interfaces)
            builder.Interface(kLinkTypeRaw, 0, interface.m_resolution, interface.m_offset);
        // Added after the eleven entries above, so its id is 11, which is std::size(interfaces).
        // It gives each section a second link type, and its frame needs the 14-byte Ethernet
        // header put before the IPv4 one.
        builder.Interface(kLinkTypeEthernet);
        for (std::uint32_t id = 0; id < std::size(interfaces); ++id)
            builder.Enhanced(id, interfaces[id].m_count, frame);
        builder.Enhanced(std::size(interfaces), 1, Concat({Bytes(12), Hex("08 00"), frame}));
    }
    const std::string path = testing::TempDir() + "qel-resolutions.pcapng";
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before it is read back.
    std::ofstream(path, std::ios::binary) << builder.Bytes();
    ExpectFramesAgree(path);
}

TEST(TsharkAgreement, ReassembledFrameMatchesTheJoinedPacket)
{
    const std::string example = ExampleFile("ptt-call.pcap");
    ExpectSplitFrameAgreement(example, DecodeCapture(example));
}

// One datagram more than the decoder holds is open at once, outside the tunnel and inside it: the oldest gives
// way, so on the last frame, where tshark (unbounded) completes it, the decoder holds a fragment instead.
TEST(TsharkAgreement, OverTheBoundOnlyTheOldestDatagramIsLost)
{
    for (const char* file : {"ipv4-fragments-over-bound.pcap", "inner-ipv4-fragments-over-bound.pcap"}) {
        SCOPED_TRACE(file);
        const CDecodeRun run = DecodeCapture(DataFile(file));
        ASSERT_FALSE(run.m_failed) << run.m_error;
        const std::uint64_t last = run.m_counters.m_frames;
        ASSERT_EQ(last, 2 * (CIpv4ReassemblyBounds::kMaxDatagrams + 1)) << "first fragments, then second ones";
        ExpectFrameByFrameAgreement(DataFile(file), run, last, {last});
        // The UDP ports stand in a datagram's first fragment, which has given way by now, so the
        // message of the last frame cannot have one.
        EXPECT_FALSE(run.OfFrame(last).at(0)->Has(DecodeAttributeName(EDecodeAttribute::kUdpSourcePort)));
        // The two files count under different outcomes, one outside the tunnel and one inside, and
        // the sum lets one check serve both.
        EXPECT_EQ(run.m_counters.Count(EDecodeOutcome::kIpv4FragmentIncomplete) +
                      run.m_counters.Count(EDecodeOutcome::kInnerIpv4FragmentIncomplete),
                  2U)
            << "the first datagram's two fragments";
        EXPECT_EQ(run.m_counters.m_decoded, CIpv4ReassemblyBounds::kMaxDatagrams);
    }
}

} // namespace
