// Writes chosen frames as a capture: classic pcap when they all have one link
// type, else pcapng with one interface per link type, in the order given by each
// frame's place in the run, whatever order they were chosen in. Frames wait in a
// temporary spool file until Finish, when the link types are known; a frame
// chosen twice is written once.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "ByteView.h"
#include "capture/CaptureTime.h"

class CCaptureWriter {
public:
    CCaptureWriter() = default;
    ~CCaptureWriter();
    CCaptureWriter(const CCaptureWriter&) = delete;
    CCaptureWriter& operator=(const CCaptureWriter&) = delete;

    // Creates the output (emptied) and the spool; false with Error() set.
    bool Open(const std::string& path);
    // Spools a frame; `order` is its place among every frame the run reads.
    bool Add(std::uint64_t order, std::int32_t linkType, const CCaptureTime& time, std::uint32_t wireLength,
             CByteView bytes);
    // The link type of an empty capture: the first frame read's.
    void NoteLinkType(std::int32_t linkType);
    // Writes the capture and closes it; false with Error() set.
    bool Finish();

    // Distinct frames spooled so far.
    std::uint64_t Frames() const;
    bool PcapngWritten() const { return m_bPcapng; }
    const std::string& Error() const { return m_strError; }

private:
    struct CSpooled {
        std::uint64_t m_order;
        std::uint64_t m_offset; // in the spool
        std::uint32_t m_capturedLength;
        std::uint32_t m_wireLength;
        std::int32_t m_linkType;
        CCaptureTime m_time;
    };

    bool Fail(const std::string& what);
    bool Put(const void* bytes, std::size_t size);
    template <typename T> bool PutValue(T value) { return Put(&value, sizeof value); }
    bool WritePcap();
    bool WritePcapng();
    // A spooled frame's bytes into m_vecBytes.
    bool ReadBack(const CSpooled& frame);
    // Seconds and the fraction at microsecond or nanosecond resolution.
    bool SplitTime(const CSpooled& frame, bool nanoseconds, std::uint64_t& seconds, std::uint32_t& fraction);

    std::string m_strPath;
    std::string m_strError;
    std::FILE* m_pOutput = nullptr;
    std::FILE* m_pSpool = nullptr;
    std::uint64_t m_spoolBytes = 0;
    std::vector<CSpooled> m_vecSpooled;
    std::vector<std::uint8_t> m_vecBytes;
    std::int32_t m_emptyLinkType = -1;
    bool m_bPcapng = false;
};
