/*
 * Writes capture times as decimal epoch text and reads such text back. The writer keeps the
 * seconds' digits in its buffer between calls and rewrites only the fraction behind them while the
 * second stays the same. Reading checks the whole text before it stores anything in the caller's
 * time.
 */
#include "capture/CaptureTime.h"

#include <charconv>
#include <cstring>
#include <system_error>

#include "DigitPairs.h"

constexpr int kMostDecimals = 9;
constexpr int kMicrosecondDecimals = 6;
constexpr std::uint32_t kPowersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};

std::string_view CEpochTextWriter::Write(const CCaptureTime& time)
{
    if (!time.m_bKnown)
        return {};
    // A length of 0 marks an empty cache; without that test, a first time at second 0 would match
    // the initial m_seconds and get no digits.
    if (m_secondsLength == 0 || time.m_seconds != m_seconds) {
        m_seconds = time.m_seconds;
        m_secondsLength =
            static_cast<std::size_t>(std::to_chars(m_text, m_text + kEpochTextBytes, m_seconds).ptr - m_text);
    }
    char* end = m_text + m_secondsLength;
    const int decimals = time.m_decimals < kMostDecimals ? time.m_decimals : kMostDecimals;
    if (decimals == kMicrosecondDecimals) {
        // Most captures' resolution: the microseconds' six digits, two at a time from the last.
        *end++ = '.';
        std::uint32_t rest = time.m_nanoseconds / 1000;
        // 654321 puts 21 at offset 4, 43 at 2 and 65 at 0. Small values keep their leading zeros:
        // 42 becomes 000042.
        for (int pair = kMicrosecondDecimals - 2; pair >= 0; pair -= 2) {
            std::memcpy(end + pair, &kDigitPairs[2 * (rest % 100)], 2);
            rest /= 100;
        }
        end += kMicrosecondDecimals;
    } else if (decimals > 0) {
        // All nine digits, two at a time by divisions by a hundred (multiplications),
        // then the first `decimals`: cheaper than dividing by the resolution's power of ten.
        char digits[kMostDecimals];
        std::uint32_t rest = time.m_nanoseconds;
        for (int pair = kMostDecimals - 2; pair > 0; pair -= 2) {
            std::memcpy(digits + pair, &kDigitPairs[2 * (rest % 100)], 2);
            rest /= 100;
        }
        // Four pairs fill digits 1 to 8, leaving one digit in `rest`. This relies on m_nanoseconds
        // being below 10^9: 123456789 leaves 1.
        digits[0] = static_cast<char>('0' + rest);
        *end++ = '.';
        std::memcpy(end, digits, static_cast<std::size_t>(decimals));
        end += decimals;
    }
    return {m_text, static_cast<std::size_t>(end - m_text)};
}

// The view points into the temporary writer, so it is copied into a string before that writer is
// destroyed at the end of the expression.
std::string EpochText(const CCaptureTime& time) { return std::string(CEpochTextWriter().Write(time)); }

bool ReadEpochText(std::string_view text, CCaptureTime& time)
{
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const char* const wholeEnd = whole.data() + whole.size();
    std::int64_t seconds = 0;
    const std::from_chars_result read = std::from_chars(whole.data(), wholeEnd, seconds);
    // from_chars succeeds on a leading number and stops there, so the end pointer must be compared
    // too: "12x" is refused.
    if (read.ec != std::errc() || read.ptr != wholeEnd || whole.empty() || whole[0] == '+')
        return false;
    std::uint32_t nanoseconds = 0;
    std::size_t decimals = 0;
    if (point != std::string_view::npos) {
        const std::string_view fraction = text.substr(point + 1);
        // A point needs digits after it, so "5." is refused. At most nine digits also keep the
        // value below 10^9, within 32 bits.
        if (fraction.empty() || fraction.size() > kMostDecimals)
            return false;
        for (const char digit : fraction) {
            if (digit < '0' || digit > '9')
                return false;
            nanoseconds = nanoseconds * 10 + static_cast<std::uint32_t>(digit - '0');
        }
        decimals = fraction.size();
        // Scales by the digits not written: "5" has one decimal, so 5 * 10^8 = 500000000 ns.
        nanoseconds *= kPowersOfTen[kMostDecimals - decimals];
    }
    time.m_seconds = seconds;
    time.m_nanoseconds = nanoseconds;
    time.m_decimals = static_cast<std::uint8_t>(decimals);
    time.m_bKnown = true;
    return true;
}
