// Times as seconds since the epoch in JSON number text ("1700000000.123456"), kept as
// text so that nanoseconds survive: a double holds only about 16 significant digits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// Room for the longest text, "-9223372036854775808.123456789".
constexpr std::size_t kEpochTimeBytes = 32;

// Times one after another as that text: `seconds`, then `decimals` (at most 9) digits
// of `nanoseconds`, cut not rounded; no point for 0 decimals. Frames of a capture
// mostly share their second, whose digits are then kept rather than printed again.
class CEpochTimeText {
public:
    // Valid until the next call.
    std::string_view Format(std::int64_t seconds, std::uint32_t nanoseconds, int decimals);

private:
    char m_text[kEpochTimeBytes] = {};
    std::size_t m_secondsLength = 0; // of the seconds m_text begins with; 0 before the first time
    std::int64_t m_seconds = 0;
};

// Whether `text` is such a time: an optional minus, whole seconds without leading
// zeros, then optionally a point and 1 to 9 decimals.
bool IsEpochTimeText(std::string_view text);
