// The capture source on arbitrary bytes as a file: pcapng blocks, pcap through
// libpcap, gzip. Frames are numbered from 1 without a gap, none is larger than a
// block the reader takes, and a read ends in the end or in an error, never both.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "capture/CCaptureSource.h"
#include "capture/CaptureTime.h"
#include "capture/PcapngFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    std::vector<std::uint8_t> copy(data, data + size);
    std::FILE* stream = fmemopen(copy.data(), copy.size(), "rb");
    if (stream == nullptr)
        return 0;
    CCaptureSource source;
    if (!source.Open(stream, "fuzz")) {
        if (!source.Failed())
            std::abort();
        return 0;
    }
    CCaptureFrame frame;
    std::uint64_t frames = 0;
    while (source.Next(frame)) {
        if (frame.m_number != ++frames || frame.m_bytes.m_size > kPcapngMaxBlockBytes)
            std::abort();
        volatile std::uint8_t sum = 0;
        for (std::size_t i = 0; i < frame.m_bytes.m_size; ++i)
            sum = static_cast<std::uint8_t>(sum + frame.m_bytes.m_data[i]); // every byte readable
        static_cast<void>(EpochText(frame.m_time));
    }
    return 0;
}
