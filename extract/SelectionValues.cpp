#include "SelectionValues.h"

#include <arpa/inet.h>

#include <charconv>
#include <string>
#include <system_error>

namespace {

template <typename T> bool ReadWhole(std::string_view text, T& value, int base = 10)
{
    const char* const end = text.data() + text.size();
    const std::from_chars_result read = std::from_chars(text.data(), end, value, base);
    return !text.empty() && read.ec == std::errc() && read.ptr == end;
}

// Reads exactly `digits` decimal digits at `position`, moving past them.
bool ReadDigits(std::string_view text, std::size_t& position, std::size_t digits, int& value)
{
    if (position + digits > text.size())
        return false;
    value = 0;
    for (std::size_t at = position; at < position + digits; ++at) {
        if (text[at] < '0' || text[at] > '9')
            return false;
        value = value * 10 + (text[at] - '0');
    }
    position += digits;
    return true;
}

bool Expect(std::string_view text, std::size_t& position, char wanted)
{
    if (position >= text.size() || text[position] != wanted)
        return false;
    ++position;
    return true;
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month)
{
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Days from 1970-01-01 to the date in the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(int year, int month, int day)
{
    const int shifted = month <= 2 ? year - 1 : year;
    const int era = (shifted >= 0 ? shifted : shifted - 399) / 400;
    const int yearOfEra = shifted - era * 400;
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return static_cast<std::int64_t>(era) * 146097 + dayOfEra - 719468;
}

// The offset east of UTC in seconds: "Z", "+01:00", "-0500", or nothing (UTC).
bool ReadOffset(std::string_view text, std::size_t position, std::int64_t& offset)
{
    offset = 0;
    if (position == text.size())
        return true;
    if (text[position] == 'Z' || text[position] == 'z')
        return position + 1 == text.size();
    const char sign = text[position++];
    if (sign != '+' && sign != '-')
        return false;
    int hours = 0;
    int minutes = 0;
    if (!ReadDigits(text, position, 2, hours))
        return false;
    if (position < text.size() && text[position] == ':')
        ++position;
    if (!ReadDigits(text, position, 2, minutes) || position != text.size() || hours > 23 || minutes > 59)
        return false;
    offset = (sign == '-' ? -1 : 1) * (hours * 3600 + minutes * 60);
    return true;
}

bool ReadIsoTime(std::string_view text, CCaptureTime& time)
{
    std::size_t position = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!ReadDigits(text, position, 4, year) || !Expect(text, position, '-') || !ReadDigits(text, position, 2, month) ||
        !Expect(text, position, '-') || !ReadDigits(text, position, 2, day))
        return false;
    if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return false;
    if (position >= text.size() || (text[position] != 'T' && text[position] != 't' && text[position] != ' '))
        return false;
    ++position;
    if (!ReadDigits(text, position, 2, hour) || !Expect(text, position, ':') || !ReadDigits(text, position, 2, minute))
        return false;
    if (position < text.size() && text[position] == ':') {
        ++position;
        if (!ReadDigits(text, position, 2, second))
            return false;
    }
    if (hour > 23 || minute > 59 || second > 59)
        return false;
    CCaptureTime fraction;
    if (position < text.size() && (text[position] == '.' || text[position] == ',')) {
        std::size_t end = position + 1;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9')
            ++end;
        if (!ReadEpochText("0." + std::string(text.substr(position + 1, end - position - 1)), fraction))
            return false;
        position = end;
    }
    std::int64_t offset = 0;
    if (!ReadOffset(text, position, offset))
        return false;
    time.m_seconds = DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second - offset;
    time.m_nanoseconds = fraction.m_nanoseconds;
    time.m_decimals = fraction.m_decimals;
    time.m_bKnown = true;
    return true;
}

} // namespace

bool ReadDecimalId(std::string_view text, std::int64_t& id) { return ReadWhole(text, id); }

bool ReadTunnelKey(std::string_view text, std::uint32_t& key)
{
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        return ReadWhole(text.substr(2), key, 16);
    return ReadWhole(text, key);
}

bool ReadIpv4Address(std::string_view text, std::uint32_t& address)
{
    in_addr parsed{};
    if (::inet_pton(AF_INET, std::string(text).c_str(), &parsed) != 1)
        return false;
    address = ntohl(parsed.s_addr);
    return true;
}

bool ReadSelectionTime(std::string_view text, CCaptureTime& time)
{
    return ReadEpochText(text, time) || ReadIsoTime(text, time);
}
