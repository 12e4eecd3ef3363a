// Reads classic pcap through a buffer of its own. A file of the usual form (version 2.4, micro- or
// nanosecond time stamps in either byte order, a link type the decoder reads
// whose records libpcap hands on unchanged) is read here, each frame's bytes
// handed on where they lie in the read buffer; any other goes to libpcap,
// opened at the file's own time stamp precision so that times keep every
// decimal it holds. Both give the same frames and the same errors, libpcap's
// wording, for a damaged file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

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
    // Whether the file header read into the buffer is of the form read here; sets
    // the byte order, snapshot length and link type.
    bool TakeOwnHeader();
    // libpcap over the file, its header bytes already read included.
    bool OpenThroughLibpcap();
    bool NextOwn(CCaptureFrame& frame);
    bool NextThroughLibpcap(CCaptureFrame& frame);
    // At least `size` unread bytes in the buffer, fewer only at the end of the input
    // or on its error: the unread bytes there are.
    // Inline, as every frame asks: only reading more is out of line.
    std::size_t Fill(std::size_t size)
    {
        const std::size_t unread = m_unreadTo - m_unreadFrom;
        return unread >= size ? unread : Refill(size);
    }
    std::size_t Refill(std::size_t size);
    // The field `at` bytes into the unread bytes, in the file's byte order.
    std::uint32_t U32(std::size_t at) const
    {
        std::uint32_t value = 0;
        std::memcpy(&value, Unread() + at, sizeof value);
        if (m_bSwapped)
            value = (value >> 24) | ((value >> 8) & 0xFF00U) | ((value << 8) & 0xFF0000U) | (value << 24);
        return value;
    }
    const std::uint8_t* Unread() const { return m_vecBuffer.data() + m_unreadFrom; }
    void SetTime(CCaptureFrame& frame, std::int64_t seconds, std::uint32_t fraction) const;

    CByteInput& m_input;
    std::uint8_t m_decimals;
    // The file's bytes, unread from m_unreadFrom to m_unreadTo of m_vecBuffer. (Not a mapping
    // of the file: a file cut shorter while it is read would end the process with SIGBUS.)
    std::vector<std::uint8_t> m_vecBuffer;
    std::size_t m_unreadFrom = 0;
    std::size_t m_unreadTo = 0;
    bool m_bOwn = false;     // read here, not through libpcap
    bool m_bSwapped = false; // fields in the other byte order than this machine's
    std::uint32_t m_snapLength = 0;
    std::string m_strFileHeader;                    // once read here
    std::unique_ptr<CByteInput> m_pHeaderThenInput; // what libpcap reads
    pcap* m_pHandle = nullptr;
    std::int32_t m_linkType = 0;
    std::uint64_t m_frameCount = 0;
    std::string m_error;
};
