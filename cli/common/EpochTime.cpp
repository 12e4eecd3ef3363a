/*
 * Checks and converts decimal time text digit by digit, with no floating point. EpochMicroseconds
 * runs IsEpochTimeText first, so its own loops rely on the shape: digits, then nothing or a point
 * and decimals.
 */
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
    // "0.5" passes; "00.5" and ".5" do not.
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

std::optional<std::int64_t> EpochMicroseconds(std::string_view text)
{
    if (!IsEpochTimeText(text))
        return std::nullopt;
    const bool negative = text.front() == '-';
    if (negative)
        text.remove_prefix(1);
    constexpr std::int64_t kMicroseconds = 1000000;
    // One second short of the limit, so that adding the fraction and the 1 for finer digits cannot
    // overflow.
    constexpr std::int64_t kMostSeconds = INT64_MAX / kMicroseconds - 1;
    std::int64_t seconds = 0;
    std::size_t position = 0;
    for (; position < text.size() && IsDigit(text[position]); ++position) {
        seconds = seconds * 10 + (text[position] - '0');
        if (seconds > kMostSeconds)
            return std::nullopt;
    }
    std::int64_t fraction = 0;
    bool finer = false; // digits beyond the microseconds
    std::int64_t scale = kMicroseconds;
    // Steps over the point; without one, position is already past the end and the loop does not
    // run.
    for (++position; position < text.size(); ++position) {
        // Falls from 100000 to 1 over six decimals, then stays 0.
        scale /= 10;
        if (scale > 0)
            fraction += (text[position] - '0') * scale;
        else if (text[position] != '0')
            finer = true;
    }
    const std::int64_t magnitude = seconds * kMicroseconds + fraction;
    // "-1.0000005" gives -1000001, the earlier microsecond, while "1.0000005" gives 1000000.
    return negative ? -magnitude - (finer ? 1 : 0) : magnitude;
}
