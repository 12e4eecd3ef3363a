// Reads the frames of a capture file (pcap or pcapng, told apart by content)
// through libpcap. Frames are numbered from 1, as tshark numbers them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "ByteView.h"

struct pcap; // libpcap's handle

struct CCaptureFrame {
    std::uint64_t m_number = 0;     // 1-based
    std::int32_t m_linkType = 0;    // kLinkType* (LinkLayer.h)
    CByteView m_bytes;              // the captured bytes; valid until the next call of Next
    std::uint32_t m_wireLength = 0; // the frame's length on the wire (m_bytes may be shorter)
};

class CCaptureSource {
public:
    CCaptureSource() = default;
    ~CCaptureSource();
    CCaptureSource(const CCaptureSource&) = delete;
    CCaptureSource& operator=(const CCaptureSource&) = delete;

    // Opens a capture file; "-" reads standard input. False with Error() set.
    bool Open(const std::string& path);
    // Reads an open stream, which the source closes (also when opening fails); `name`
    // stands for it in errors. False with Error() set.
    bool Open(std::FILE* stream, const std::string& name);
    // The next frame; false at the end of the capture or on an error (then Failed()).
    // A capture cut short in the middle of a frame ends with an error naming the file
    // and that frame; every frame before it has been delivered.
    bool Next(CCaptureFrame& frame);

    bool Failed() const { return !m_error.empty(); }
    // "<file>: <what went wrong>", or "<file>: frame <n>: <what went wrong>".
    const std::string& Error() const { return m_error; }
    // The capture's link type (kLinkType*).
    std::int32_t LinkType() const { return m_linkType; }

private:
    void Close();
    void Begin(const std::string& name);
    // Takes libpcap's handle, or for a null handle sets the error from libpcap's reason.
    bool Opened(pcap* handle, const std::string& reason);

    pcap* m_pHandle = nullptr;
    std::string m_name;
    std::string m_error;
    std::int32_t m_linkType = 0;
    std::uint64_t m_frameCount = 0;
};
