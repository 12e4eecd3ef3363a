#include "common/EpochTime.h"

namespace {

constexpr int kMostDecimals = 9;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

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
