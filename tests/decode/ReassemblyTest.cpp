// IPv4 reassembly: the reassembler's bounds and the decoder's keys, past what tshark can tell.
#include <gtest/gtest.h>

#include "DecodeTestSupport.h"
#include "defrag/CIpv4Reassembler.h"

namespace {

constexpr std::int64_t kGreKey = 0x1A2B3C4D;

// Feeds fragments of one or more datagrams, one frame each.
class Ipv4ReassemblerTest : public testing::Test {
protected:
    // A fragment of datagram `id`: the payload bytes [offset, offset + size) of a datagram whose byte i is i + id.
    bool Add(std::uint16_t id, std::uint32_t offset, std::uint32_t size, bool more, std::uint64_t frame)
    {
        m_vecBytes.resize(size);
        for (std::uint32_t i = 0; i < size; ++i)
            m_vecBytes[i] = static_cast<std::uint8_t>(offset + i + id);
        CIpv4DatagramKey key;
        key.m_identification = id;
        CIpv4Packet fragment;
        fragment.m_fragmentOffset = offset;
        fragment.m_moreFragments = more;
        fragment.m_payload = View(m_vecBytes);
        CSourceFrames frames;
        frames.Add(frame);
        const CSourceFrames* wholeFrames = nullptr;
        const bool complete = m_reassembler.Add(
            key, fragment, frames, [this](EDecodeOutcome outcome) { ++m_outcomes[DecodeOutcomeName(outcome)]; },
            m_whole, wholeFrames);
        if (complete)
            m_wholeFrames.assign(wholeFrames->Data(), wholeFrames->Data() + wholeFrames->Size());
        return complete;
    }
    // Whether the datagram just completed holds bytes [0, size) of datagram `id`.
    bool WholeIs(std::uint16_t id, std::size_t size) const
    {
        if (m_whole.m_payload.Size() != size)
            return false;
        for (std::size_t i = 0; i < size; ++i)
            if (m_whole.m_payload.U8(i) != static_cast<std::uint8_t>(i + id))
                return false;
        return true;
    }

    CIpv4Reassembler m_reassembler;
    Bytes m_vecBytes;
    CIpv4Packet m_whole;
    std::vector<std::uint64_t> m_wholeFrames;
    std::map<std::string, std::uint64_t> m_outcomes;
};

TEST_F(Ipv4ReassemblerTest, HolesFillInAnyOrderAndTheDatagramNamesItsFrames)
{
    EXPECT_FALSE(Add(1, 16, 8, false, 3));
    EXPECT_FALSE(Add(1, 0, 8, true, 5));
    EXPECT_TRUE(Add(1, 8, 8, true, 9));
    EXPECT_TRUE(WholeIs(1, 24));
    EXPECT_EQ(m_wholeFrames, (std::vector<std::uint64_t>{3, 5, 9}));
    EXPECT_TRUE(m_outcomes.empty());
    // Given back at the next call: nothing is held.
    EXPECT_FALSE(Add(2, 0, 8, true, 10));
    EXPECT_EQ(m_reassembler.OpenDatagrams(), 1U);
    EXPECT_EQ(m_reassembler.HeldBytes(), 8U);
}

TEST_F(Ipv4ReassemblerTest, AnEmptyLastFragmentEndsTheDatagram)
{
    EXPECT_FALSE(Add(1, 0, 16, true, 1));
    EXPECT_TRUE(Add(1, 16, 0, false, 2));
    EXPECT_TRUE(WholeIs(1, 16));
}

TEST_F(Ipv4ReassemblerTest, TheOldestDatagramGivesWayAtEachBound)
{
    constexpr std::size_t kMost = CIpv4ReassemblyBounds::kMaxDatagrams;
    for (std::uint16_t id = 1; id <= kMost + 1; ++id)
        Add(id, 0, 8, true, id);
    EXPECT_EQ(m_reassembler.OpenDatagrams(), kMost);
    EXPECT_EQ(m_outcomes["ipv4-fragment-incomplete"], 1U);
    EXPECT_FALSE(Add(1, 8, 8, false, 1000)) << "the first datagram gave way";
    EXPECT_TRUE(Add(3, 8, 8, false, 1001)); // others are whole
    EXPECT_TRUE(WholeIs(3, 16));
}

TEST_F(Ipv4ReassemblerTest, HeldBytesStayWithinTheirBound)
{
    // Datagrams of 60,000 bytes with their last byte only: the bound takes a few of them.
    constexpr std::uint32_t kEnd = 60000;
    constexpr std::size_t kFit = CIpv4ReassemblyBounds::kMaxHeldBytes / kEnd;
    for (std::uint16_t id = 1; id <= kFit + 1; ++id)
        Add(id, kEnd - 8, 8, false, id);
    EXPECT_LE(m_reassembler.HeldBytes(), CIpv4ReassemblyBounds::kMaxHeldBytes);
    EXPECT_EQ(m_reassembler.OpenDatagrams(), kFit);
    EXPECT_EQ(m_outcomes["ipv4-fragment-incomplete"], 1U);
    // The newest is still there to complete.
    EXPECT_TRUE(Add(static_cast<std::uint16_t>(kFit + 1), 0, kEnd - 8, true, kFit + 2));
    EXPECT_TRUE(WholeIs(static_cast<std::uint16_t>(kFit + 1), kEnd));
}

TEST_F(Ipv4ReassemblerTest, OldDatagramsAndEndlessOnesAreGivenUp)
{
    Add(1, 0, 8, true, 1);
    Add(1, 8, 8, true, 2);
    Add(2, 0, 8, true, 1 + CIpv4ReassemblyBounds::kMaxAgeFrames + 1);
    EXPECT_EQ(m_outcomes["ipv4-fragment-incomplete"], 2U) << "both fragments of the old datagram";
    EXPECT_EQ(m_reassembler.OpenDatagrams(), 1U);

    // A datagram in more fragments than the bound is dropped, the one that overflows it too.
    m_outcomes.clear();
    for (std::uint32_t i = 0; i <= CIpv4ReassemblyBounds::kMaxFragments; ++i)
        Add(3, i * 8, 8, true, 20000);
    EXPECT_EQ(m_outcomes["ipv4-fragment-incomplete"], CIpv4ReassemblyBounds::kMaxFragments + 1);
    m_reassembler.Finish([this](EDecodeOutcome outcome) { ++m_outcomes[DecodeOutcomeName(outcome)]; });
    EXPECT_EQ(m_reassembler.HeldBytes(), 0U);
    EXPECT_EQ(m_reassembler.OpenDatagrams(), 0U);
}

TEST_F(Ipv4ReassemblerTest, BytesPastTheEndAndASecondEndAreOverlaps)
{
    Add(1, 16, 16, true, 1);
    EXPECT_FALSE(Add(1, 8, 8, false, 2));  // ends at 16, before bytes already held
    EXPECT_FALSE(Add(1, 8, 16, false, 3)); // another end
    EXPECT_EQ(m_outcomes["ipv4-fragment-overlap"], 2U);
    EXPECT_TRUE(Add(1, 0, 8, true, 4));
    EXPECT_TRUE(WholeIs(1, 16)) << "the first end holds";
}

// The same inner identification in two tunnels at once: each tunnel's datagram is its own (tshark, which keys
// by addresses and identification only, mixes them). Then two fragments in one GRE packet.
TEST(FrameDecoderReassembly, InnerDatagramsOfTwoTunnelsStayApart)
{
    const CDecodeRun run = DecodeCapture(DataFile("inner-ipv4-fragments-in-tunnels.pcap"));
    ASSERT_FALSE(run.m_failed) << run.m_error;
    const std::string callId = DecodeAttributeName(EDecodeAttribute::kSipCallId);
    const std::string greKey = DecodeAttributeName(EDecodeAttribute::kGreKey);
    ASSERT_EQ(run.OfFrame(3).size(), 1U);
    EXPECT_EQ(run.OfFrame(3)[0]->Text(callId), "1-8092@10.200.0.15");
    EXPECT_EQ(run.OfFrame(3)[0]->Number(greKey), kGreKey);
    EXPECT_EQ(run.OfFrame(3)[0]->m_sourceFrames, (std::vector<std::uint64_t>{1, 3}));
    ASSERT_EQ(run.OfFrame(4).size(), 1U);
    EXPECT_EQ(run.OfFrame(4)[0]->Text(callId), std::string(18, '9'));
    EXPECT_EQ(run.OfFrame(4)[0]->Number(greKey), kGreKey + 1);
    EXPECT_EQ(run.OfFrame(4)[0]->m_sourceFrames, (std::vector<std::uint64_t>{2, 4}));

    // The first fragment's own message, then the whole datagram's.
    const auto both = run.OfFrame(5);
    ASSERT_EQ(both.size(), 2U);
    EXPECT_FALSE(both[0]->Has(DecodeAttributeName(EDecodeAttribute::kUdpSourcePort)));
    EXPECT_TRUE(both[0]->Has(DecodeAttributeName(EDecodeAttribute::kIpSourceAddress)));
    EXPECT_EQ(both[1]->Number(DecodeAttributeName(EDecodeAttribute::kSipStatusCode)), 200);
    EXPECT_EQ(both[1]->m_sourceFrames, (std::vector<std::uint64_t>{5}));
    EXPECT_EQ(run.m_counters.Count(EDecodeOutcome::kInnerIpv4FragmentIncomplete), 0U);
}

// Outer fragments that have not completed keep the tunnel's addresses, and the datagram's frames name them.
TEST(FrameDecoderReassembly, OuterFragmentsKeepTheirAddresses)
{
    const CDecodeRun run = DecodeCapture(DataFile("ipv4-fragments.pcap"));
    ASSERT_FALSE(run.m_failed) << run.m_error;
    for (const CTestMessage& message : run.m_messages) {
        SCOPED_TRACE(message.Describe());
        EXPECT_TRUE(message.Has(DecodeAttributeName(EDecodeAttribute::kNwSourceAddress)));
        EXPECT_TRUE(message.Has(DecodeAttributeName(EDecodeAttribute::kNwDestAddress)));
        EXPECT_EQ(message.m_sourceFrames.back(), message.m_frame);
    }
    EXPECT_EQ(run.OfFrame(2).at(0)->Number(DecodeAttributeName(EDecodeAttribute::kA11MessageType)), 1);
    EXPECT_EQ(run.OfFrame(1).at(0)->Number(DecodeAttributeName(EDecodeAttribute::kIpProtocol)), 17);
    EXPECT_FALSE(run.OfFrame(1).at(0)->Has(DecodeAttributeName(EDecodeAttribute::kUdpSourcePort)));
}

} // namespace
