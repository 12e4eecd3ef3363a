// A record as one CSV row (RFC 4180): the header row names the fields of the
// file's first record, which every record gives in the same order. A null is an
// empty cell; lists are joined with ';', counts as "item=count;..." and counts
// by direction as "uplink:7=3;...". A cell holding a comma, quote, ';' or line
// break is quoted, its quotes doubled.
#pragma once

#include <string>

#include "CRecordLine.h"

class CCsvRecordLine final : public CRecordLine {
public:
    std::string_view Header() const override { return m_header; }
    const char* Extension() const override { return "csv"; }

    void Null(std::string_view name) override;
    void Integer(std::string_view name, std::int64_t value) override;
    void Decimal(std::string_view name, std::int64_t scaled, std::uint8_t decimals) override;
    void Text(std::string_view name, std::string_view value) override;
    void Word(std::string_view name, std::string_view value) override;
    void Texts(std::string_view name, const std::vector<std::string>& values) override;
    void Integers(std::string_view name, const std::vector<std::int64_t>& values) override;
    void TextCounts(std::string_view name, const TTextCounts& counts) override;
    void IntegerCounts(std::string_view name, const std::map<std::int64_t, std::uint64_t>& counts) override;
    void DirectionCounts(std::string_view name, const TDirectionCounts& counts) override;

private:
    void StartLine() override;
    void EndLine() override;
    // Starts the next cell; names the column while the header is being made.
    void Cell(std::string_view name);
    // The cell's text, quoted when it must be.
    void Quoted(std::string_view text);
    template <typename Map> static void JoinCounts(std::string& out, const Map& counts, std::string_view prefix);

    std::string m_header;
    std::string m_cell; // a list cell, joined before it is quoted
    bool m_bFirst = true;
    bool m_bHeaderDone = false;
};
