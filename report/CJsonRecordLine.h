// A record as one JSON object on a line: {"name": value, ...} in field order. Texts
// are escaped as every qelhost output is; counts are objects keyed by their item;
// IDs come as strings already, so no reader rounds them.
#pragma once

#include "CRecordLine.h"

class CJsonRecordLine final : public CRecordLine {
public:
    void Begin() override;
    std::string_view End() override;
    const char* Extension() const override { return "jsonl"; }

    void Null(const char* name) override;
    void Integer(const char* name, std::int64_t value) override;
    void Decimal(const char* name, std::int64_t scaled, std::uint8_t decimals) override;
    void Text(const char* name, std::string_view value) override;
    void Texts(const char* name, const std::vector<std::string>& values) override;
    void Integers(const char* name, const std::vector<std::int64_t>& values) override;
    void TextCounts(const char* name, const std::map<std::string, std::uint64_t>& counts) override;
    void IntegerCounts(const char* name, const std::map<std::int64_t, std::uint64_t>& counts) override;
    void DirectionCounts(const char* name, const TDirectionCounts& counts) override;

private:
    void Name(const char* name);
    template <typename Map> void AppendCounts(const Map& counts);

    CTextBuffer m_line;
    bool m_bFirst = true;
};
