// Reads a record of the report's JSON Lines back into the fields it was written
// from (IRecordFields), so that writing them again, as JSON Lines or CSV or into
// the report page, gives what the run itself would have written. It reads the
// report's own spelling: an object of fields whose values are null, a text, an
// integer, a decimal (its digits kept: "1.500000" is 1500000 scaled by 10^6), a
// list of texts or integers, counts by a text or an integer, or counts by
// direction and indication.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "IReportSink.h"

// Reads one record's line into its fields; the JSON Lines and CSV forms.
class IRecordReader {
public:
    virtual ~IRecordReader() = default;
    // Gives the first `count` fields of `line` (one record, without its line end) to `fields` in order,
    // or those up to the marked field when `toMarked`; false with `error` saying what is wrong and where.
    virtual bool ReadFirst(std::string_view line, std::size_t count, IRecordFields& fields, std::string& error,
                           bool toMarked) = 0;
    // Reads from now on where the value of the field `name` lies in each line read (its text, as written).
    void MarkValueOf(std::string_view name) { m_strMarked = std::string(name); }
    // Of the line read last: whether it held the marked field, and where its value lies.
    bool MarkedValue(std::size_t& begin, std::size_t& end) const
    {
        begin = m_markedBegin;
        end = m_markedEnd;
        return m_bMarked;
    }

protected:
    std::string m_strMarked;
    bool m_bMarked = false;
    std::size_t m_markedBegin = 0, m_markedEnd = 0;
};

class CJsonRecordReader final : public IRecordReader {
public:
    // Gives every field of `line` (one record, its newline optional) to `fields` in order; false
    // with `error` saying what is wrong and at which character of the line.
    bool Read(std::string_view line, IRecordFields& fields, std::string& error);
    // The same for the first `count` fields only, or up to the marked field when `toMarked` (the rest is not
    // looked at).
    bool ReadFirst(std::string_view line, std::size_t count, IRecordFields& fields, std::string& error,
                   bool toMarked) override;
    // An integer or a decimal as the report spells it: false when `text` is none. An integer has `decimals`
    // 255.
    static bool ParseNumber(std::string_view text, std::int64_t& scaled, std::uint8_t& decimals);

private:
    bool Fail(const char* what);
    void SkipSpace();
    bool Take(char c);
    bool ReadString(std::string& out);
    bool ReadHex4(std::uint32_t& value);
    // An integer or a decimal: its sign, digits without the point, and how many follow the point.
    bool ReadNumber(std::int64_t& scaled, std::uint8_t& decimals);
    bool ReadUnsigned(std::uint64_t& value);
    bool ReadValue(std::string_view name, IRecordFields& fields);
    bool ReadArray(std::string_view name, IRecordFields& fields);
    bool ReadObject(std::string_view name, IRecordFields& fields);
    bool ReadIndicationCounts(TIndicationCounts& counts);

    std::string_view m_line;
    std::size_t m_at = 0;
    std::string m_strError;
    std::string m_strName, m_strText; // reused
    std::vector<std::string> m_vecTexts;
    std::vector<std::int64_t> m_vecIntegers;
};
