#include "capture/CaptureTime.h"

#include <charconv>

namespace {

constexpr int kMostDecimals = 9;
constexpr std::uint32_t kPowersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};

} // namespace

std::string_view WriteEpochText(const CCaptureTime& time, char (&text)[kEpochTextBytes])
{
    if (!time.m_bKnown)
        return {};
    char* end = std::to_chars(text, text + kEpochTextBytes, time.m_seconds).ptr;
    const int decimals = time.m_decimals < kMostDecimals ? time.m_decimals : kMostDecimals;
    if (decimals > 0) {
        *end++ = '.';
        std::uint32_t fraction = time.m_nanoseconds / kPowersOfTen[kMostDecimals - decimals];
        for (int digit = decimals - 1; digit >= 0; --digit) {
            end[digit] = static_cast<char>('0' + fraction % 10);
            fraction /= 10;
        }
        end += decimals;
    }
    return {text, static_cast<std::size_t>(end - text)};
}

std::string EpochText(const CCaptureTime& time)
{
    char text[kEpochTextBytes];
    return std::string(WriteEpochText(time, text));
}
