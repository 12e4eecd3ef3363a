#include "common/EpochTime.h"

#include <charconv>

namespace {

constexpr int kMostDecimals = 9;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

std::string_view FormatEpochTime(std::int64_t seconds, std::uint32_t nanoseconds, int decimals,
                                 char (&text)[kEpochTimeBytes])
{
    char* end = std::to_chars(text, text + kEpochTimeBytes, seconds).ptr;
    if (decimals > kMostDecimals)
        decimals = kMostDecimals;
    if (decimals > 0) {
        *end++ = '.';
        std::uint32_t fraction = nanoseconds;
        for (int cut = decimals; cut < kMostDecimals; ++cut)
            fraction /= 10;
        for (int digit = decimals - 1; digit >= 0; --digit) {
            end[digit] = static_cast<char>('0' + fraction % 10);
            fraction /= 10;
        }
        end += decimals;
    }
    return {text, static_cast<std::size_t>(end - text)};
}

bool IsEpochTimeText(std::string_view text)
{
    std::size_t position = 0;
    if (position < text.size() && text[position] == '-')
        ++position;
    const std::size_t wholeStart = position;
    while (position < text.size() && IsDigit(text[position]))
        ++position;
    const std::size_t whole = position - wholeStart;
    // A capture's seconds are 64-bit: at most 19 digits.
    constexpr std::size_t kMostWholeDigits = 19;
    if (whole == 0 || whole > kMostWholeDigits || (whole > 1 && text[wholeStart] == '0'))
        return false;
    if (position == text.size())
        return true;
    if (text[position++] != '.')
        return false;
    const std::size_t decimals = text.size() - position;
    if (decimals == 0 || decimals > kMostDecimals)
        return false;
    for (; position < text.size(); ++position)
        if (!IsDigit(text[position]))
            return false;
    return true;
}
