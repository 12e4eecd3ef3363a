// The decoder and tshark read the same captures alike, frame by frame.
#include <gtest/gtest.h>

#include "TsharkAgreement.h"

namespace {

class TsharkAgreementTest : public testing::TestWithParam<std::string> {};

TEST_P(TsharkAgreementTest, FrameByFrame)
{
    const CDecodeRun run = DecodeCapture(GetParam());
    ASSERT_FALSE(run.m_failed) << run.m_error;
    ExpectFrameByFrameAgreement(GetParam(), run, run.m_counters.m_frames);
}

INSTANTIATE_TEST_SUITE_P(Captures, TsharkAgreementTest, testing::ValuesIn(AgreementCaptures()),
                         [](const testing::TestParamInfo<std::string>& info) { return CaptureTestName(info.param); });

TEST(TsharkAgreement, ReassembledFrameMatchesTheJoinedPacket)
{
    const std::string example = ExampleFile("ptt-call.pcap");
    ExpectSplitFrameAgreement(example, DecodeCapture(example));
}

} // namespace
