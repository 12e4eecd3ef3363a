// The session report's records gathered for the HTML page, column by column, and
// written at the end as the page's data: one JSON object whose texts sit once in a
// string table and whose numbers are written as differences where that is shorter
// (README, "The report page"). The columns and their kinds come from the records
// themselves, so the page reads whatever fields the report gives.
#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "CJsonRecordLine.h"
#include "IReportSink.h"

class CTextBuffer;

// What the page's header shows of the run beside the records.
struct CPageRun {
    std::vector<std::string> m_vecInputs;
    std::vector<std::string> m_vecArguments; // the options that shape the analysis, for repeating it
    std::uint64_t m_messages = 0;
    std::uint64_t m_frames = 0;
    TTextCounts m_mapDecoder; // the decoder's counts by outcome name
};

class CPageData final : public IReportSink, private IRecordFields {
public:
    IRecordFields& BeginRecord(EReportFile file) override;
    void EndRecord() override;

    // Appends the data object; every '<' is written as \u003c, so that the text can sit
    // in a script element whatever the capture holds.
    void Append(CTextBuffer& out, const CPageRun& run) const;

    std::uint64_t Records(EReportFile file) const { return m_files[static_cast<std::size_t>(file)].m_records; }

private:
    // How a column's values are held and written: integers as they are, decimals (times,
    // spans) as integers scaled by 10^decimals, texts and lists or counts (as their JSON
    // text) by their string-table index.
    enum class EKind : char { kNone = '-', kInteger = 'i', kDecimal = 'd', kText = 's', kJson = 'j' };
    static constexpr std::int64_t kNull = std::numeric_limits<std::int64_t>::min();

    struct CColumn {
        std::string m_name;
        EKind m_kind = EKind::kNone;
        std::uint8_t m_decimals = 0;
        std::vector<std::int64_t> m_values; // kNull where the record has no value
    };
    struct CFile {
        std::vector<CColumn> m_columns;
        std::uint64_t m_records = 0;
    };

    // The column `name` of the record being written, made (null in earlier records) when new.
    CColumn& Column(std::string_view name, EKind kind, std::uint8_t decimals = 0);
    void Put(std::string_view name, EKind kind, std::int64_t value) { Column(name, kind).m_values.push_back(value); }
    std::int64_t Intern(std::string_view text);
    // `order`: each string's index in the table written (StringOrder).
    void AppendColumn(CTextBuffer& out, const CColumn& column, const std::vector<std::int64_t>& order) const;
    // The strings in order of first use, file by file and column by column (not in the order records came
    // in), so that the page of a report is the same however its files' records were interleaved: the new
    // index of each string, and `strings` by their new index.
    std::vector<std::int64_t> StringOrder(std::vector<const std::string*>& strings) const;

    void Null(std::string_view name) override;
    void Integer(std::string_view name, std::int64_t value) override;
    void Decimal(std::string_view name, std::int64_t scaled, std::uint8_t decimals) override;
    void Text(std::string_view name, std::string_view value) override;
    void Word(std::string_view name, std::string_view value) override { Text(name, value); }
    void Texts(std::string_view name, const std::vector<std::string>& values) override;
    void Integers(std::string_view name, const std::vector<std::int64_t>& values) override;
    void TextCounts(std::string_view name, const TTextCounts& counts) override;
    void IntegerCounts(std::string_view name, const std::map<std::int64_t, std::uint64_t>& counts) override;
    void DirectionCounts(std::string_view name, const TDirectionCounts& counts) override;
    // Interns a list or counts as the report's JSON Lines spell them, which `write` gives.
    template <typename Write> void PutJson(std::string_view name, Write&& write);

    CFile m_files[kReportFileCount];
    CJsonRecordLine m_json;                                // spells lists and counts
    CFile* m_pFile = nullptr;                              // of the record being written
    std::size_t m_nextColumn = 0;                          // where the record's next field is expected
    std::vector<const std::string*> m_vecStrings{nullptr}; // the map's keys by index; 0 stands for null
    std::unordered_map<std::string, std::int64_t> m_mapStrings;
};
