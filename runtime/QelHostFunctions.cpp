/*
 * Two independent helpers: one packs a compiler's build date into a sortable number, the other
 * hashes a session number and a text into a session ID. Neither keeps any state, so equal
 * arguments give equal results.
 */
#include "QelHostFunctions.h"

#include <cstring>

#include "Fnv1a.h"

namespace {

// Sixteen hex digits are the whole 64-bit hash.
constexpr std::int32_t kAllDigits = 16;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Month number of a three-letter compiler month name, or 0.
int MonthNumber(const char* text)
{
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int month = 0; month < 12; ++month)
        if (std::strncmp(text, kMonths[month], 3) == 0)
            return month + 1;
    return 0;
}

} // namespace

std::uint32_t kyQDCConvertCompileDateToDWord(const char* buildDate)
{
    // "Mmm dd yyyy", the day space-padded or two digits.
    if (buildDate == nullptr || std::strlen(buildDate) != 11 || buildDate[3] != ' ' || buildDate[6] != ' ')
        return 0;
    const int month = MonthNumber(buildDate);
    const char tens = buildDate[4];
    const char ones = buildDate[5];
    if (month == 0 || !(tens == ' ' || IsDigit(tens)) || !IsDigit(ones))
        return 0;
    const int day = (tens == ' ' ? 0 : tens - '0') * 10 + (ones - '0');
    int year = 0;
    for (int i = 7; i < 11; ++i) {
        if (!IsDigit(buildDate[i]))
            return 0;
        year = year * 10 + (buildDate[i] - '0');
    }
    if (day < 1 || day > 31)
        return 0;
    // Read as decimal yyyymmdd: "Mar  7 2012" gives 20120307, so later dates compare greater.
    return static_cast<std::uint32_t>(year * 10000 + month * 100 + day);
}

std::int64_t KydIP_GenerateDataSessionID(std::int64_t udpSession, const char* text, std::int32_t length,
                                         std::int32_t digits)
{
    std::uint64_t hash = kFnv1aOffsetBasis;
    const auto session = static_cast<std::uint64_t>(udpSession);
    // Least significant byte first, unlike Fnv1aBigEndian; another order would change every ID.
    for (int shift = 0; shift < 64; shift += 8)
        hash = Fnv1aByte(hash, static_cast<std::uint8_t>(session >> shift));
    // A null text or a length of zero or less adds nothing, leaving an ID of the session alone.
    if (text != nullptr)
        for (std::int32_t i = 0; i < length; ++i)
            hash = Fnv1aByte(hash, static_cast<std::uint8_t>(text[i]));
    // 8 digits keep the low 32 bits. Counts outside 1 to 15 keep the full hash, which also avoids
    // an undefined shift by 64.
    if (digits >= 1 && digits < kAllDigits)
        hash &= (std::uint64_t{1} << (4 * digits)) - 1;
    return static_cast<std::int64_t>(hash);
}
