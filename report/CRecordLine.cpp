#include "CRecordLine.h"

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
    std::uint64_t magnitude = scaled < 0 ? 0 - static_cast<std::uint64_t>(scaled) : static_cast<std::uint64_t>(scaled);
    std::string digits = std::to_string(magnitude);
    if (digits.size() <= decimals)
        digits.insert(0, decimals + 1 - digits.size(), '0');
    if (scaled < 0)
        out.Push('-');
    out.Append(std::string_view(digits).substr(0, digits.size() - decimals));
    if (decimals > 0) {
        out.Push('.');
        out.Append(std::string_view(digits).substr(digits.size() - decimals));
    }
}
