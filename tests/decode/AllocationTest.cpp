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

// Reassembly too: datagrams and PPP frames reuse the storage of those before them. So do frames
// decoded out of order and adopted in order (as --threads decodes a capture): the lists of what
// was decoded ahead keep their storage from pass to pass.
TEST_P(DecodeAllocation, SteadyStateAllocatesNothing)
{
    const std::vector<Bytes> frames = ReadFrames(GetParam());
    ASSERT_FALSE(frames.empty());
    for (const bool outOfOrder : {false, true}) {
        CFrameDecoder decoder;
        CFrameDecoder decoderAhead;
        CDecodeAhead ahead;
        std::size_t messages = 0;
        std::size_t texts = 0;
        const auto count = [&](CDataState& state) {
            ++messages;
            for (const std::int32_t id : state.PresentIds())
                texts += state.Find(id, 0)->typeCode == kQelTypeText ? 1 : 0;
        };
        const auto pass = [&] {
            ahead.Clear();
            for (const Bytes& frame : frames)
                if (outOfOrder)
                    decoderAhead.DecodeAhead(kLinkTypeEthernet, View(frame), ahead);
            for (std::size_t index = 0; index < frames.size(); ++index)
                if (!outOfOrder || !decoder.Adopt(ahead, ahead.Frame(index), count))
                    decoder.Decode(kLinkTypeEthernet, View(frames[index]), count);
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
            EXPECT_LT(counter.Count(), texts) << (outOfOrder ? "decoded ahead" : "decoded in order");
        else
            EXPECT_EQ(counter.Count(), 0U) << (outOfOrder ? "decoded ahead" : "decoded in order");
        EXPECT_EQ(messages, 4 * frames.size());
    }
}

INSTANTIATE_TEST_SUITE_P(Captures, DecodeAllocation,
                         testing::Values(ExampleFile("ptt-call.pcap"), DataFile("ipv4-fragments.pcap"),
                                         DataFile("inner-ipv4-fragments.pcap"), DataFile("sip-tcp.pcap")),
                         [](const testing::TestParamInfo<std::string>& info) { return CaptureTestName(info.param); });

} // namespace
