// One frame of a capture, as a capture reader hands it on.
#pragma once

#include <cstdint>

#include "ByteView.h"
#include "capture/CaptureTime.h"

struct CCaptureFrame {
    std::uint64_t m_number = 0;     // 1-based over the whole capture, as tshark numbers frames
    std::int32_t m_linkType = 0;    // kLinkType* (LinkLayer.h): the frame's own interface's
    bool m_bNewLinkType = false;    // the capture's first frame of this link type
    CByteView m_bytes;              // the captured bytes; valid until the next call of Next
    std::uint32_t m_wireLength = 0; // the frame's length on the wire (m_bytes may be shorter)
    CCaptureTime m_time;
};
