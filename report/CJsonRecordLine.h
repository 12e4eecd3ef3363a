// A record as one JSON object on a line: {"name": value, ...} in field order. Texts
// are escaped as every qelhost output is; counts are objects keyed by their item;
// IDs come as strings already, so no reader rounds them. The spelling is
// CJsonLineFields', which the hot writers also call directly.
#pragma once

#include "CJsonLineFields.h"
#include "CRecordLine.h"

class CJsonRecordLine final : public CRecordLine {
public:
    const char* Extension() const override { return "jsonl"; }
    CJsonLineFields* JsonFields() override { return &m_fields; }

    void Null(std::string_view name) override { m_fields.Null(name); }
    void Integer(std::string_view name, std::int64_t value) override { m_fields.Integer(name, value); }
    void Decimal(std::string_view name, std::int64_t scaled, std::uint8_t decimals) override
    {
        m_fields.Decimal(name, scaled, decimals);
    }
    void Text(std::string_view name, std::string_view value) override { m_fields.Text(name, value); }
    void RepeatedText(std::string_view name, std::string_view value) override { m_fields.RepeatedText(name, value); }
    void Word(std::string_view name, std::string_view value) override { m_fields.Word(name, value); }
    void Texts(std::string_view name, const std::vector<std::string>& values) override { m_fields.Texts(name, values); }
    void Integers(std::string_view name, const std::vector<std::int64_t>& values) override
    {
        m_fields.Integers(name, values);
    }
    void TextCounts(std::string_view name, const TTextCounts& counts) override { m_fields.TextCounts(name, counts); }
    void IntegerCounts(std::string_view name, const std::map<std::int64_t, std::uint64_t>& counts) override
    {
        m_fields.IntegerCounts(name, counts);
    }
    void DirectionCounts(std::string_view name, const TDirectionCounts& counts) override
    {
        m_fields.DirectionCounts(name, counts);
    }

private:
    void StartLine() override { m_fields.Start(); }
    void EndLine() override { m_fields.Finish(); }

    CJsonLineFields m_fields{m_line};
};
