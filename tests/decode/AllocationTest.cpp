// Decoding allocates nothing once its buffers have grown, apart from text values
// (which come from the run-time heap through malloc, not operator new).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "CFrameDecoder.h"
#include "DecodeTestSupport.h"
#include "LinkLayer.h"

namespace
{

std::atomic<std::size_t> allocationCount{0};

} // namespace

void* operator new(std::size_t size)
{
    ++allocationCount;
    if (void* block = std::malloc(size != 0 ? size : 1))
        return block;
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

namespace
{

TEST(DecodeAllocation, SteadyStateAllocatesNothing)
{
    const std::vector<Bytes> frames = ReadFrames(ExampleFile("ptt-call.pcap"));
    ASSERT_FALSE(frames.empty());
    CFrameDecoder decoder;
    std::size_t messages = 0;
    const auto pass = [&] {
        for (const Bytes& frame : frames)
            decoder.Decode(kLinkTypeEthernet, View(frame), [&](CDataState&) { ++messages; });
    };
    pass();
    pass();
    const std::size_t before = allocationCount;
    pass();
    pass();
    const std::size_t allocations = allocationCount - before;
    EXPECT_EQ(allocations, 0U);
    EXPECT_EQ(messages, 4 * frames.size());
}

} // namespace
