#include "capture/CaptureTime.h"

#include <charconv>
#include <cstring>

#include "DigitPairs.h"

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
        // All nine digits, two at a time by divisions by a hundred (multiplications),
        // then the first `decimals`: cheaper than dividing by the resolution's power of ten.
        char digits[kMostDecimals];
        std::uint32_t rest = time.m_nanoseconds;
        for (int pair = kMostDecimals - 2; pair > 0; pair -= 2) {
            std::memcpy(digits + pair, &kDigitPairs[2 * (rest % 100)], 2);
            rest /= 100;
        }
        digits[0] = static_cast<char>('0' + rest);
        *end++ = '.';
        std::memcpy(end, digits, static_cast<std::size_t>(decimals));
        end += decimals;
    }
    return {m_text, static_cast<std::size_t>(end - m_text)};
}

std::string EpochText(const CCaptureTime& time) { return std::string(CEpochTextWriter().Write(time)); }
