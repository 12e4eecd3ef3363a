// One record's fields as one line of text: the form a report file is written in.
// The JSON Lines and CSV forms differ only in how a line is spelt; the report
// writes every record through IRecordFields, whichever form is chosen. Lines are
// held one after another until the owner takes them (Held, then Clear), so that
// a file is written in large blocks.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "CTextBuffer.h"
#include "IReportSink.h"

class CJsonLineFields;

class CRecordLine : public IRecordFields {
public:
    virtual ~CRecordLine() = default;
    // Starts the next record after the lines held.
    void Begin()
    {
        m_start = m_line.Size();
        StartLine();
    }
    // The record's line, newline included, valid until the next Begin or Clear.
    std::string_view End()
    {
        EndLine();
        return m_line.View().substr(m_start);
    }
    // A line spelt elsewhere, held after the others.
    void Hold(std::string_view line) { m_line.Append(line); }
    // The lines held, in order, and forgetting them once they are written.
    std::string_view Held() const { return m_line.View(); }
    void Clear() { m_line.Clear(); }
    // Room for `bytes` of lines, made once.
    void Reserve(std::size_t bytes) { m_line.Reserve(bytes); }
    // What the file begins with, once its first record is written: CSV's header row; empty for none.
    virtual std::string_view Header() const { return {}; }
    // The files' name ending, without its point: "jsonl", "csv".
    virtual const char* Extension() const = 0;
    // The JSON spelling its records are written in, for writers that call it directly; null for another form.
    virtual CJsonLineFields* JsonFields() { return nullptr; }

protected:
    virtual void StartLine() = 0;
    virtual void EndLine() = 0;

    CTextBuffer m_line;

private:
    std::size_t m_start = 0;
};

// Spells one record by `write(fields)` as the line's next, `write` generic in its fields: straight
// as JSON Lines when that is the line's form, else through IRecordFields.
template <typename Write> void SpellRecord(CRecordLine& line, Write&& write)
{
    line.Begin();
    if (CJsonLineFields* json = line.JsonFields())
        write(*json);
    else
        write(static_cast<IRecordFields&>(line));
    line.End();
}

enum class EReportFormat { kJsonLines, kCsv };

std::unique_ptr<CRecordLine> MakeRecordLine(EReportFormat format);
