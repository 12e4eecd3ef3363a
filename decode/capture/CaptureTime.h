// A frame's capture time, exactly as the capture holds it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct CCaptureTime {
    std::int64_t m_seconds = 0;      // since 1970-01-01 00:00 UTC; before it, the whole second before the time
    std::uint32_t m_nanoseconds = 0; // after m_seconds, below 1,000,000,000
    // The decimals the capture's resolution calls for, as tshark's epoch time column
    // prints them: the finest of 0, 1, 2, 3, 6 and 9 that the resolution reaches
    // (6 for microseconds, 9 for nanoseconds; 10^-7 s gives 6, 2^-10 s gives 3).
    std::uint8_t m_decimals = 0;
    bool m_bKnown = false; // false for a frame stored without a time (a pcapng simple packet block)
};

// "1700000000.654321": the seconds, then m_decimals digits of the fraction (cut, not
// rounded), no point for 0 decimals; empty for an unknown time. tshark prints a time
// before 1970 the same way: -1.25 s as "-2.750000".
std::string EpochText(const CCaptureTime& time);

// Room for the longest such text, "-9223372036854775808.123456789".
constexpr std::size_t kEpochTextBytes = 32;

// The same text for every frame's time in turn, with no allocation; the seconds
// are rewritten only when they change, as they do about once in many frames.
class CEpochTextWriter {
public:
    // The text lasts until the next call.
    std::string_view Write(const CCaptureTime& time);

private:
    char m_text[kEpochTextBytes] = {};
    std::int64_t m_seconds = 0;
    std::size_t m_secondsLength = 0; // of m_seconds's digits in m_text; 0 before the first
};
// The time such a text stands for, its decimals as many as it has: "1700000000.5" gives
// 1700000000 s and 500,000,000 ns; "-2.75" the whole second -2 and 750,000,000 ns, as
// written. False for any other text (no exponent, at most 9 decimals, 64-bit seconds).
bool ReadEpochText(std::string_view text, CCaptureTime& time);
