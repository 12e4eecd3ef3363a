// How a pcapng interface counts time (if_tsresol, if_tsoffset): units of 10^-n
// or 2^-n seconds since the epoch, shifted by whole seconds.
#pragma once

#include <cstdint>

#include "capture/CaptureTime.h"

class CTimeResolution {
public:
    CTimeResolution(); // microseconds, the resolution of an interface that states none
    // From an if_tsresol value. False for units finer than a 64-bit count of them in a
    // second holds (10^-20 and below, 2^-64 and below); the resolution is then unchanged.
    bool Set(std::uint8_t code);
    // The time `count` units after the epoch, `offsetSeconds` later. The fraction is cut
    // to whole nanoseconds, as tshark cuts it. False when the seconds pass a signed 64-bit count.
    bool Convert(std::uint64_t count, std::int64_t offsetSeconds, CCaptureTime& time) const;

private:
    std::uint64_t m_unitsPerSecond = 1;
    std::uint8_t m_decimals = 0;
};
