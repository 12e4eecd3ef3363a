/*
 * Feeds hex packets to the PPP reassembler and compares what its callbacks report. The fixture
 * numbers each fed packet as the next capture frame, whichever stream it belongs to, and collects
 * completed frames, the capture frames they came from, the outcomes, and whether a frame stayed
 * open. Frames are delimited by 7e flags and their bytes are expected back still escaped. The
 * later tests cover the bounds on frame length, kept memory and stream count, and what happens to
 * a frame that is cut off.
 */
#include <gtest/gtest.h>

#include "DecodeTestSupport.h"
#include "ppp/CPppReassembler.h"

namespace {

// The downlink key is the uplink key with its last two values swapped; kOtherKey differs from the
// uplink in its second value alone. Each must be a stream of its own.
const CPppStreamKey kUplink{true, 0x1A2B3C4D, 0xC0A80A02, 0xC0A81401};
const CPppStreamKey kDownlink{true, 0x1A2B3C4D, 0xC0A81401, 0xC0A80A02};
const CPppStreamKey kOtherKey{true, 0x00000007, 0xC0A80A02, 0xC0A81401};

class PppReassemblerTest : public testing::Test {
protected:
    void Feed(const CPppStreamKey& key, const std::string& hex) { FeedBytes(key, Hex(hex)); }
    // Each call is the next capture frame.
    void FeedBytes(const CPppStreamKey& key, const Bytes& bytes)
    {
        // Numbers start at 1, so the n-th feed of a test shows up as n in m_sources.
        CSourceFrames current;
        current.Add(++m_captureFrame);
        m_held.push_back(m_reassembler.Feed(
            key, View(bytes), current,
            [this](CByteView frame, const CSourceFrames& frames) {
                // The callback gets a view, so the bytes are copied to be compared after the feed.
                m_frames.emplace_back(frame.m_data, frame.m_data + frame.m_size);
                m_sources.emplace_back(frames.Data(), frames.Data() + frames.Size());
            },
            [this](EDecodeOutcome outcome) { m_outcomes.push_back(outcome); }));
    }
    void Interrupt(const CPppStreamKey& key)
    {
        m_reassembler.Interrupt(key, [this](EDecodeOutcome outcome) { m_outcomes.push_back(outcome); });
    }
    void Finish()
    {
        m_reassembler.Finish([this](EDecodeOutcome outcome) { m_outcomes.push_back(outcome); });
    }

    CPppReassembler m_reassembler;
    std::uint64_t m_captureFrame = 0;
    std::vector<Bytes> m_frames;
    std::vector<std::vector<std::uint64_t>> m_sources; // the capture frames of each of m_frames
    std::vector<EDecodeOutcome> m_outcomes;
    std::vector<bool> m_held; // whether each packet left a frame in progress
};

using Outcomes = std::vector<EDecodeOutcome>;

TEST_F(PppReassemblerTest, FramesWithinOnePacket)
{
    // The doubled flag encloses nothing and must yield neither an empty frame nor an outcome.
    Feed(kUplink, "7e 0102 7e 0304 7e7e 0506 7e");
    EXPECT_EQ(m_frames, (std::vector<Bytes>{Hex("0102"), Hex("0304"), Hex("0506")}));
    EXPECT_TRUE(m_outcomes.empty());
}

TEST_F(PppReassemblerTest, FrameSplitOverPackets)
{
    Feed(kUplink, "7e 0102");
    Feed(kUplink, "0304");
    EXPECT_TRUE(m_frames.empty());
    Feed(kUplink, "05 7e 0607 7e");
    EXPECT_EQ(m_frames, (std::vector<Bytes>{Hex("0102030405"), Hex("0607")}));
    // Packet 3 closes the first frame and holds the whole second one, so both name it.
    EXPECT_EQ(m_sources, (std::vector<std::vector<std::uint64_t>>{{1, 2, 3}, {3}}));
    EXPECT_TRUE(m_outcomes.empty());
    EXPECT_EQ(m_held, (std::vector<bool>{true, true, false}));
}

TEST_F(PppReassemblerTest, ClosingFlagAloneNamesItsFrameAndAnInterleavedStreamDoesNot)
{
    Feed(kUplink, "7e 0102");
    Feed(kDownlink, "7e 0a0b 7e");
    Feed(kUplink, "7e");
    Feed(kUplink, "0304 7e");
    EXPECT_EQ(m_frames, (std::vector<Bytes>{Hex("0a0b"), Hex("0102"), Hex("0304")}));
    // Packet 3 brought just a flag: it is named by the frame it closes, not by the frame that
    // starts after it, whose bytes all came in packet 4.
    EXPECT_EQ(m_sources, (std::vector<std::vector<std::uint64_t>>{{2}, {1, 3}, {4}}));
}

TEST_F(PppReassemblerTest, EscapeSplitFromItsByteStaysTogether)
{
    Feed(kUplink, "7e 01 7d");
    Feed(kUplink, "5e 02 7e");
    // The escape pair comes out as it went in; undoing escapes is not the reassembler's part.
    EXPECT_EQ(m_frames, (std::vector<Bytes>{Hex("01 7d 5e 02")}));
}

TEST_F(PppReassemblerTest, ClosingFlagOpensTheNextFrame)
{
    Feed(kUplink, "7e 0102 7e");
    Feed(kUplink, "0304 7e");
    EXPECT_EQ(m_frames, (std::vector<Bytes>{Hex("0102"), Hex("0304")}));
}

TEST_F(PppReassemblerTest, BytesBeforeTheFirstFlagAreCounted)
{
    Feed(kUplink, "0a0b 7e 0102 7e");
    EXPECT_EQ(m_frames, (std::vector<Bytes>{Hex("0102")}));
    // Two stray bytes in a row make one outcome, not two.
    EXPECT_EQ(m_outcomes, (Outcomes{EDecodeOutcome::kPppUnsynchronised}));
}

TEST_F(PppReassemblerTest, StreamsAreSeparatePerKeyAndDirection)
{
    Feed(kUplink, "7e 01");
    Feed(kDownlink, "7e 02");
    Feed(kOtherKey, "7e 03");
    Feed(kDownlink, "22 7e");
    Feed(kOtherKey, "33 7e");
    Feed(kUplink, "11 7e");
    EXPECT_EQ(m_frames, (std::vector<Bytes>{Hex("0222"), Hex("0333"), Hex("0111")}));
    EXPECT_EQ(m_reassembler.StreamCount(), 3U);
}

TEST_F(PppReassemblerTest, FrameAtTheBoundIsKeptAndOneByteMoreIsDropped)
{
    // Two halves make exactly the bound, which the size check below relies on.
    const Bytes half(CPppReassembler::kMaxFrameBytes / 2, 0x41);
    Feed(kUplink, "7e");
    FeedBytes(kUplink, half);
    FeedBytes(kUplink, Concat({half, {0x7E}}));
    ASSERT_EQ(m_frames.size(), 1U);
    EXPECT_EQ(m_frames[0].size(), CPppReassembler::kMaxFrameBytes);

    FeedBytes(kUplink, half);
    // With the half before it this is the bound plus one byte, so the frame is dropped here,
    // before its closing flag arrives.
    FeedBytes(kUplink, Concat({half, {0x42}}));
    FeedBytes(kUplink, half); // still the dropped frame: skipped without a second count
    // The 43 is still skipped; the flag after it ends the dropped frame and opens 0102.
    Feed(kUplink, "43 7e 0102 7e");
    EXPECT_EQ(m_frames.size(), 2U);
    EXPECT_EQ(m_frames.back(), Hex("0102"));
    EXPECT_EQ(m_outcomes, (Outcomes{EDecodeOutcome::kPppFrameTooLong}));
}

TEST_F(PppReassemblerTest, StreamsGiveBackTheRoomOfLongFrames)
{
    const Bytes half(CPppReassembler::kMaxFrameBytes / 2, 0x41);
    const std::size_t kept = CPppReassembler::kKeptPendingBytes;
    // Completed, dropped for its length, interrupted, given way to: each leaves a small room.
    Feed(kUplink, "7e");
    FeedBytes(kUplink, half);
    // While the frame is open its bytes are held, so the room is at least half the bound.
    EXPECT_GE(m_reassembler.PendingCapacity(), half.size());
    FeedBytes(kUplink, Concat({half, {0x7E}}));
    EXPECT_LE(m_reassembler.PendingCapacity(), kept);
    FeedBytes(kUplink, half);
    // Three halves exceed the bound. The flag fed next ends the skipping, so that the following
    // half is collected again.
    FeedBytes(kUplink, Concat({half, half}));
    EXPECT_LE(m_reassembler.PendingCapacity(), kept);
    Feed(kUplink, "7e");
    FeedBytes(kUplink, half);
    Interrupt(kUplink);
    EXPECT_LE(m_reassembler.PendingCapacity(), kept);
    Feed(kDownlink, "7e");
    FeedBytes(kDownlink, half);
    Finish();
    // Two streams exist by now, and each may keep its small room.
    EXPECT_LE(m_reassembler.PendingCapacity(), 2 * kept);
    EXPECT_EQ(m_frames.size(), 1U);
}

TEST_F(PppReassemblerTest, InterruptGivesUpTheFrameInProgress)
{
    Feed(kUplink, "7e 0102");
    Interrupt(kUplink);
    Feed(kUplink, "0304 7e 0506 7e");
    EXPECT_EQ(m_frames, (std::vector<Bytes>{Hex("0506")}));
    // The interrupt ends 0102 as incomplete and loses synchronisation, so 0304 counts as bytes
    // before a flag and 0506 is the first whole frame.
    EXPECT_EQ(m_outcomes, (Outcomes{EDecodeOutcome::kPppFrameIncomplete, EDecodeOutcome::kPppUnsynchronised}));
}

TEST_F(PppReassemblerTest, FinishCountsOnlyFramesInProgress)
{
    Feed(kUplink, "7e 0102");
    Feed(kDownlink, "7e 0102 7e");
    Finish();
    EXPECT_EQ(m_frames.size(), 1U);
    // The downlink's last flag may open another frame, but one without bytes is not incomplete.
    EXPECT_EQ(m_outcomes, (Outcomes{EDecodeOutcome::kPppFrameIncomplete}));
}

TEST_F(PppReassemblerTest, LeastRecentlyFedStreamGivesWay)
{
    // Fills the table, leaving a frame with one byte open in each stream.
    for (std::uint32_t i = 0; i < CPppReassembler::kMaxStreams; ++i)
        Feed(CPppStreamKey{true, i, 1, 2}, "7e 01");
    Feed(CPppStreamKey{true, 0, 1, 2}, "02"); // stream 0 is now the most recent; stream 1 the oldest
    Feed(CPppStreamKey{true, 0xFFFF, 1, 2}, "7e 03");
    EXPECT_EQ(m_reassembler.StreamCount(), CPppReassembler::kMaxStreams);
    // The one outcome is the open frame of stream 1, which made room for the new key.
    EXPECT_EQ(m_outcomes, (Outcomes{EDecodeOutcome::kPppFrameIncomplete}));

    Feed(CPppStreamKey{true, 0, 1, 2}, "7e");
    Feed(CPppStreamKey{true, 1, 1, 2}, "7e"); // a new stream: its first flag only synchronises it
    // Stream 0 kept its 01 and 02 through the eviction. Had stream 1 survived, its flag would have
    // delivered a second frame, 01.
    EXPECT_EQ(m_frames, (std::vector<Bytes>{Hex("0102")}));
}

} // namespace
