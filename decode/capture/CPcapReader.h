// Reads classic pcap through libpcap, opened at the file's own time stamp
// precision (micro- or nanoseconds) so that times keep every decimal it holds.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "capture/CByteInput.h"
#include "capture/ICaptureReader.h"

struct pcap; // libpcap's handle

class CPcapReader final : public ICaptureReader {
public:
    // Reads `input`, which must outlive the reader, whose time stamps have `decimals`
    // decimals (6 or 9, as the file's magic number tells).
    CPcapReader(CByteInput& input, std::uint8_t decimals) : m_input(input), m_decimals(decimals) {}
    ~CPcapReader() override;
    CPcapReader(const CPcapReader&) = delete;
    CPcapReader& operator=(const CPcapReader&) = delete;

    bool Open() override;
    bool Next(CCaptureFrame& frame) override;
    const std::string& Error() const override { return m_error; }

private:
    CByteInput& m_input;
    std::uint8_t m_decimals;
    pcap* m_pHandle = nullptr;
    std::int32_t m_linkType = 0;
    std::uint64_t m_frameCount = 0;
    std::string m_error;
};
