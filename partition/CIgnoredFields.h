// A record's fields, none of them kept: the base of readers that keep only a few.
#pragma once

#include "IReportSink.h"

class CIgnoredFields : public IRecordFields {
public:
    void Null(std::string_view /*name*/) override {}
    void Integer(std::string_view /*name*/, std::int64_t /*value*/) override {}
    void Decimal(std::string_view /*name*/, std::int64_t /*scaled*/, std::uint8_t /*decimals*/) override {}
    void Text(std::string_view /*name*/, std::string_view /*value*/) override {}
    void Word(std::string_view name, std::string_view value) override { Text(name, value); }
    void Texts(std::string_view /*name*/, const std::vector<std::string>& /*values*/) override {}
    void Integers(std::string_view /*name*/, const std::vector<std::int64_t>& /*values*/) override {}
    void TextCounts(std::string_view /*name*/, const TTextCounts& /*counts*/) override {}
    void IntegerCounts(std::string_view /*name*/, const std::map<std::int64_t, std::uint64_t>& /*counts*/) override {}
    void DirectionCounts(std::string_view /*name*/, const TDirectionCounts& /*counts*/) override {}

protected:
    ~CIgnoredFields() = default;
};
