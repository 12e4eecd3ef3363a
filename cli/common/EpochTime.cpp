#include "common/EpochTime.h"

#include <charconv>

namespace {

constexpr int kMostDecimals = 9;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

namespace {

constexpr std::uint32_t kPowersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};

// Writes `decimals` digits of the fraction at `out` and returns their end.
char* WriteFraction(char* out, std::uint32_t nanoseconds, int decimals)
{
    std::uint32_t fraction = nanoseconds / kPowersOfTen[kMostDecimals - decimals];
    for (int digit = decimals - 1; digit >= 0; --digit) {
        out[digit] = static_cast<char>('0' + fraction % 10);
        fraction /= 10;
    }
    return out + decimals;
}

int ClampDecimals(int decimals) { return decimals < 0 ? 0 : decimals > kMostDecimals ? kMostDecimals : decimals; }

} // namespace

std::string_view CEpochTimeText::Format(std::int64_t seconds, std::uint32_t nanoseconds, int decimals)
{
    if (m_secondsLength == 0 || seconds != m_seconds) {
        m_seconds = seconds;
        m_secondsLength =
            static_cast<std::size_t>(std::to_chars(m_text, m_text + kEpochTimeBytes, seconds).ptr - m_text);
    }
    char* end = m_text + m_secondsLength;
    decimals = ClampDecimals(decimals);
    if (decimals > 0) {
        *end++ = '.';
        end = WriteFraction(end, nanoseconds, decimals);
    }
    return {m_text, static_cast<std::size_t>(end - m_text)};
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
