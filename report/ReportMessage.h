// What the run loop hands the report with every message, besides its data state:
// where the message came from and when it was captured.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Capture time in microseconds since the epoch; absent for a recording without times.
using TReportTime = std::optional<std::int64_t>;

// A message's place in the run, as every record keeps it of its first message.
struct CMessagePlace {
    TReportTime m_time;
    std::uint32_t m_fileIndex = 0;        // the input's place among the run's inputs, for ordering
    const std::string* m_pFile = nullptr; // the input's name, as diagnostics give it; outlives the run
    std::uint64_t m_frame = 0;            // capture frame (1-based), or the line of a recording
    std::uint32_t m_inFrame = 0;          // the message's place among its frame's (a GRE packet may hold several)
    std::uint64_t m_number = 0;           // the message's number in the run, as its output line's "n"
};
