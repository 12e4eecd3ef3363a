#include "CRecordLine.h"

#include <charconv>
#include <string>

#include "CCsvRecordLine.h"
#include "CJsonRecordLine.h"

std::unique_ptr<CRecordLine> MakeRecordLine(EReportFormat format)
{
    if (format == EReportFormat::kCsv)
        return std::make_unique<CCsvRecordLine>();
    return std::make_unique<CJsonRecordLine>();
}

void AppendDecimal(CTextBuffer& out, std::int64_t scaled, std::uint8_t decimals)
{
    const std::uint64_t magnitude =
        scaled < 0 ? 0 - static_cast<std::uint64_t>(scaled) : static_cast<std::uint64_t>(scaled);
    // Room for 20 digits and as many leading zeros as decimals.
    char digits[48];
    char* const end = digits + sizeof digits;
    char* start = std::to_chars(digits + decimals + 1, end, magnitude).ptr;
    std::size_t length = static_cast<std::size_t>(start - (digits + decimals + 1));
    start = digits + decimals + 1;
    // At least one digit before the point.
    while (length <= decimals) {
        *--start = '0';
        ++length;
    }
    if (scaled < 0)
        out.Push('-');
    out.Append(start, length - decimals);
    if (decimals > 0) {
        out.Push('.');
        out.Append(start + length - decimals, decimals);
    }
}
