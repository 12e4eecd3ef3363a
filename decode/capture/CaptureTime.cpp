#include "capture/CaptureTime.h"

#include <cinttypes>
#include <cstdio>

std::string EpochText(const CCaptureTime& time)
{
    if (!time.m_bKnown)
        return std::string();
    char text[40];
    const int decimals = time.m_decimals < 9 ? time.m_decimals : 9;
    std::uint32_t fraction = time.m_nanoseconds;
    for (int cut = decimals; cut < 9; ++cut)
        fraction /= 10;
    if (decimals == 0)
        std::snprintf(text, sizeof text, "%" PRId64, time.m_seconds);
    else
        std::snprintf(text, sizeof text, "%" PRId64 ".%0*" PRIu32, time.m_seconds, decimals, fraction);
    return text;
}
