// One record's fields as one line of text: the form a report file is written in.
// The JSON Lines and CSV forms differ only in how a line is spelt; the report
// writes every record through IRecordFields, whichever form is chosen.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "CTextBuffer.h"
#include "IReportSink.h"

class CRecordLine : public IRecordFields {
public:
    virtual ~CRecordLine() = default;
    // Starts the next record.
    virtual void Begin() = 0;
    // The record's line, newline included, valid until the next Begin.
    virtual std::string_view End() = 0;
    // What the file begins with, once its first record is written: CSV's header row; empty for none.
    virtual std::string_view Header() const { return {}; }
    // The files' name ending, without its point: "jsonl", "csv".
    virtual const char* Extension() const = 0;
};

enum class EReportFormat { kJsonLines, kCsv };

std::unique_ptr<CRecordLine> MakeRecordLine(EReportFormat format);

// `scaled` / 10^decimals with exactly `decimals` decimals ("-0.250" for -250, 3).
void AppendDecimal(CTextBuffer& out, std::int64_t scaled, std::uint8_t decimals);
