// One writer prints frame after frame: the seconds it keeps from the frame before
// must never show in a frame whose seconds, length or resolution differ.
#include <gtest/gtest.h>

#include "capture/CaptureTime.h"

namespace {

TEST(CaptureTime, ConsecutiveFramesEachPrintTheirOwnTime)
{
    const struct {
        CCaptureTime m_time;
        const char* m_text;
    } frames[] = {
        {{1700000000, 5000, 6, true}, "1700000000.000005"},
        {{1700000000, 999999999, 6, true}, "1700000000.999999"},
        {{1700000000, 123456789, 9, true}, "1700000000.123456789"},
        {{1700000000, 123456789, 3, true}, "1700000000.123"},
        {{1700000001, 0, 6, true}, "1700000001.000000"},
        {{1700000001, 500000000, 0, true}, "1700000001"},
        {{1700000001, 500000000, 1, true}, "1700000001.5"},
        {{1700000001, 0, 6, false}, ""},
        {{1700000001, 1000, 6, true}, "1700000001.000001"},
        {{999999999, 990000000, 2, true}, "999999999.99"},
        {{-2, 750000000, 6, true}, "-2.750000"},
        {{0, 1, 9, true}, "0.000000001"},
    };
    CEpochTextWriter writer;
    for (const auto& frame : frames) {
        EXPECT_EQ(writer.Write(frame.m_time), frame.m_text);
        EXPECT_EQ(EpochText(frame.m_time), frame.m_text);
    }
}

} // namespace
