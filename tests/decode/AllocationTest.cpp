// Decoding allocates nothing once its buffers have grown, apart from text values longer than
// the block the slot's text before them left (the run-time heap's malloc: only the sanitizer
// build counts those).
#include <gtest/gtest.h>

#include "CFrameDecoder.h"
#include "DecodeTestSupport.h"
#include "HeapCounter.h"
#include "link/LinkLayer.h"

namespace {

class DecodeAllocation : public testing::TestWithParam<std::string> {};

// Reassembly too: datagrams and PPP frames reuse the storage of those before them.
TEST_P(DecodeAllocation, SteadyStateAllocatesNothing)
{
    const std::vector<Bytes> frames = ReadFrames(GetParam());
    ASSERT_FALSE(frames.empty());
    CFrameDecoder decoder;
    std::size_t messages = 0;
    std::size_t texts = 0;
    const auto pass = [&] {
        for (const Bytes& frame : frames)
            decoder.Decode(kLinkTypeEthernet, View(frame), [&](CDataState& state) {
                ++messages;
                for (const std::int32_t id : state.PresentIds())
                    texts += state.Find(id, 0)->typeCode == kQelTypeText ? 1 : 0;
            });
    };
    pass();
    pass();
    texts = 0;
    const CHeapCounter counter;
    pass();
    pass();
    // A text value takes a block only when the one its slot holds is too small; nothing else is allocated.
    EXPECT_GT(texts, 0U);
    if (CHeapCounter::CountsMalloc())
        EXPECT_LT(counter.Count(), texts);
    else
        EXPECT_EQ(counter.Count(), 0U);
    EXPECT_EQ(messages, 4 * frames.size());
}

INSTANTIATE_TEST_SUITE_P(Captures, DecodeAllocation,
                         testing::Values(ExampleFile("ptt-call.pcap"), DataFile("ipv4-fragments.pcap"),
                                         DataFile("inner-ipv4-fragments.pcap"), DataFile("sip-tcp.pcap")),
                         [](const testing::TestParamInfo<std::string>& info) { return CaptureTestName(info.param); });

} // namespace
