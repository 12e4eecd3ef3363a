// A record as one JSON object on a line: {"name": value, ...} in field order. Texts
// are escaped as every qelhost output is; counts are objects keyed by their item;
// IDs come as strings already, so no reader rounds them.
#pragma once

#include <string>

#include "CRecordLine.h"

class CJsonRecordLine final : public CRecordLine {
public:
    const char* Extension() const override { return "jsonl"; }

    void Null(std::string_view name) override;
    void Integer(std::string_view name, std::int64_t value) override;
    void Decimal(std::string_view name, std::int64_t scaled, std::uint8_t decimals) override;
    void Text(std::string_view name, std::string_view value) override;
    void RepeatedText(std::string_view name, std::string_view value) override;
    void Word(std::string_view name, std::string_view value) override;
    void Texts(std::string_view name, const std::vector<std::string>& values) override;
    void Integers(std::string_view name, const std::vector<std::int64_t>& values) override;
    void TextCounts(std::string_view name, const TTextCounts& counts) override;
    void IntegerCounts(std::string_view name, const std::map<std::int64_t, std::uint64_t>& counts) override;
    void DirectionCounts(std::string_view name, const TDirectionCounts& counts) override;

private:
    void StartLine() override;
    void EndLine() override;
    // `, "name": ` (no comma before the first field) at `at`; where it ends.
    char* WriteName(char* at, std::string_view name);
    // The field's name and then what `value` writes, at most `most` bytes, in one reservation.
    template <typename Value> void Field(std::string_view name, std::size_t most, Value&& value);
    void Name(std::string_view name);
    template <typename Map> void AppendCounts(const Map& counts);

    bool m_bFirst = true;
    std::int64_t m_second = 0;  // the second of the latest time,
    CTextBuffer m_secondDigits; // and its digits and point
    std::string m_strRepeated;  // the latest repeated text,
    CTextBuffer m_repeatedJson; // and its JSON spelling
};
