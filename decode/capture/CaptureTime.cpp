#include "capture/CaptureTime.h"

#include <charconv>
#include <cstring>

constexpr int kMostDecimals = 9;

std::string_view CEpochTextWriter::Write(const CCaptureTime& time)
{
    if (!time.m_bKnown)
        return {};
    if (m_secondsLength == 0 || time.m_seconds != m_seconds) {
        m_seconds = time.m_seconds;
        m_secondsLength =
            static_cast<std::size_t>(std::to_chars(m_text, m_text + kEpochTextBytes, m_seconds).ptr - m_text);
    }
    char* end = m_text + m_secondsLength;
    const int decimals = time.m_decimals < kMostDecimals ? time.m_decimals : kMostDecimals;
    if (decimals > 0) {
        // All nine digits, each by a division by ten (a multiplication), then the first
        // `decimals`: cheaper than dividing by the resolution's power of ten.
        char digits[kMostDecimals];
        std::uint32_t rest = time.m_nanoseconds;
        for (int digit = kMostDecimals - 1; digit >= 0; --digit) {
            digits[digit] = static_cast<char>('0' + rest % 10);
            rest /= 10;
        }
        *end++ = '.';
        std::memcpy(end, digits, static_cast<std::size_t>(decimals));
        end += decimals;
    }
    return {m_text, static_cast<std::size_t>(end - m_text)};
}

std::string EpochText(const CCaptureTime& time) { return std::string(CEpochTextWriter().Write(time)); }
