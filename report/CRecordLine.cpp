/*
 * Makes the CSV line for kCsv and the JSON one otherwise; sinks offer no spelt lines by default.
 */
#include "CRecordLine.h"

#include "CCsvRecordLine.h"
#include "CJsonRecordLine.h"

std::unique_ptr<CRecordLine> MakeRecordLine(EReportFormat format)
{
    if (format == EReportFormat::kCsv)
        return std::make_unique<CCsvRecordLine>();
    return std::make_unique<CJsonRecordLine>();
}

std::unique_ptr<CRecordLine> IReportSink::SpeltLine() const { return nullptr; }
