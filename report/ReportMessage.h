// What the run loop hands the report with every message, besides its data state:
// where the message came from and when it was captured.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Capture time in microseconds since the epoch; absent for a recording without times.
using TReportTime = std::optional<std::int64_t>;

struct CReportMessage {
    TReportTime m_time;
    const std::string* m_pFile = nullptr; // the input's name, as diagnostics give it
    std::uint64_t m_frame = 0;            // capture frame (1-based), or the message's number in a recording
};
