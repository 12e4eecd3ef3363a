// Where the report's records go. The report names each field and its value in
// column order; how a record is written (JSON Lines, CSV) is the sink's business.
// Every record of a file gives every field, a null where it has no value.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "CIndicationCounts.h"
#include "ReportMessage.h"

// The report's files, one row each: X(enumerator, file stem).
#define QEL_REPORT_FILES(X)                                                                                            \
    X(Tunnels, "tunnels")                                                                                              \
    X(Dialogues, "sip")                                                                                                \
    X(Messages, "messages")                                                                                            \
    X(Tasks, "tasks")                                                                                                  \
    X(Traffic, "traffic")                                                                                              \
    X(Neighbours, "neighbours")

enum class EReportFile : std::size_t {
#define QEL_REPORT_FILE_ENUM(name, stem) k##name,
    QEL_REPORT_FILES(QEL_REPORT_FILE_ENUM)
#undef QEL_REPORT_FILE_ENUM
        kCount
};

constexpr std::size_t kReportFileCount = static_cast<std::size_t>(EReportFile::kCount);

constexpr const char* kReportFileStems[kReportFileCount] = {
#define QEL_REPORT_FILE_STEM(name, stem) stem,
    QEL_REPORT_FILES(QEL_REPORT_FILE_STEM)
#undef QEL_REPORT_FILE_STEM
};

// The directions counts are kept by, in the order they are written.
enum class EReportDirection : std::size_t { kDownlink, kUndetermined, kUplink, kCount };
constexpr const char* kReportDirectionNames[] = {"downlink", "undetermined", "uplink"};
// Counts by indication, in ascending order: a few each, so a short sorted list.
using TIndicationCounts = CIndicationCounts;
// Counts by direction, then by indication; a direction without counts is not written.
using TDirectionCounts = std::array<TIndicationCounts, static_cast<std::size_t>(EReportDirection::kCount)>;

// Adds `count` to the indication's count.
inline void AddIndicationCount(TIndicationCounts& counts, std::int64_t indication, std::uint64_t count)
{
    auto at = counts.begin();
    while (at != counts.end() && at->first < indication)
        ++at;
    if (at == counts.end() || at->first != indication)
        at = counts.insert(at, {indication, 0});
    at->second += count;
}

// Counts by a text (a method name): looked up by a string_view without making a string.
using TTextCounts = std::map<std::string, std::uint64_t, std::less<>>;

inline void CountText(TTextCounts& counts, std::string_view key)
{
    const auto found = counts.find(key);
    if (found != counts.end())
        ++found->second;
    else
        counts.emplace(std::string(key), 1);
}

// Times and spans, which every form spells as decimals: for IRecordFields and for CJsonLineFields,
// a form's fields called directly, alike (`Fields` has Decimal and Null).
template <typename Fields> class CDecimalFields {
public:
    // A capture time as seconds since the epoch with six decimals; null when absent.
    void Time(std::string_view name, const TReportTime& microseconds)
    {
        if (microseconds)
            Self().Decimal(name, *microseconds, kMicrosecondDecimals);
        else
            Self().Null(name);
    }
    // A span in milliseconds with microsecond precision (three decimals).
    void Milliseconds(std::string_view name, std::int64_t microseconds) { Self().Decimal(name, microseconds, 3); }
    // A span in seconds with microsecond precision.
    void Seconds(std::string_view name, std::int64_t microseconds)
    {
        Self().Decimal(name, microseconds, kMicrosecondDecimals);
    }

protected:
    static constexpr std::uint8_t kMicrosecondDecimals = 6;
    ~CDecimalFields() = default;

private:
    Fields& Self() { return static_cast<Fields&>(*this); }
};

// One record's fields, in column order.
class IRecordFields : public CDecimalFields<IRecordFields> {
public:
    virtual void Null(std::string_view name) = 0;
    virtual void Integer(std::string_view name, std::int64_t value) = 0;
    // `scaled` / 10^decimals, written with exactly that many decimals.
    virtual void Decimal(std::string_view name, std::int64_t scaled, std::uint8_t decimals) = 0;
    virtual void Text(std::string_view name, std::string_view value) = 0;
    // A text that record after record repeats (the input's name): a form may spell it once and keep that.
    virtual void RepeatedText(std::string_view name, std::string_view value) { Text(name, value); }
    // A text of the report's own making (a state, a method, an address, an ID: letters, digits and
    // ".:-_" only), which no form needs to escape or quote.
    virtual void Word(std::string_view name, std::string_view value) = 0;
    virtual void Texts(std::string_view name, const std::vector<std::string>& values) = 0;
    virtual void Integers(std::string_view name, const std::vector<std::int64_t>& values) = 0;
    virtual void TextCounts(std::string_view name, const TTextCounts& counts) = 0;
    virtual void IntegerCounts(std::string_view name, const std::map<std::int64_t, std::uint64_t>& counts) = 0;
    virtual void DirectionCounts(std::string_view name, const TDirectionCounts& counts) = 0;

protected:
    ~IRecordFields() = default;
};

class CJsonLineFields;
class CRecordLine;

class IReportSink {
public:
    virtual ~IReportSink() = default;
    // The fields of the next record of `file`; the record ends with EndRecord.
    virtual IRecordFields& BeginRecord(EReportFile file) = 0;
    // The next record of `file` spelt directly as a JSON Lines line, when the sink writes that form
    // as it is; the record ends with EndRecord. Null otherwise: the record goes through BeginRecord.
    virtual CJsonLineFields* BeginJsonRecord(EReportFile /*file*/) { return nullptr; }
    virtual void EndRecord() = 0;

    // A line of the sink's own form, for records spelt on another thread and handed to WriteSpelt;
    // null when the sink takes records only through their fields.
    virtual std::unique_ptr<CRecordLine> SpeltLine() const; // (CRecordLine.cpp: none)
    // The lines `spelt` holds (a SpeltLine's), as the next records of `file`.
    virtual void WriteSpelt(EReportFile /*file*/, const CRecordLine& /*spelt*/) {}
};
