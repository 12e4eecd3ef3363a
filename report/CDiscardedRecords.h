// A sink that keeps no record: for a run that wants the report's dialogues (--calls) but no files.
#pragma once

#include "IReportSink.h"

class CDiscardedRecords final : public IReportSink, private IRecordFields {
public:
    IRecordFields& BeginRecord(EReportFile) override { return *this; }
    void EndRecord() override {}

private:
    void Null(const char*) override {}
    void Integer(const char*, std::int64_t) override {}
    void Decimal(const char*, std::int64_t, std::uint8_t) override {}
    void Text(const char*, std::string_view) override {}
    void Texts(const char*, const std::vector<std::string>&) override {}
    void Integers(const char*, const std::vector<std::int64_t>&) override {}
    void TextCounts(const char*, const std::map<std::string, std::uint64_t>&) override {}
    void IntegerCounts(const char*, const std::map<std::int64_t, std::uint64_t>&) override {}
    void DirectionCounts(const char*, const TDirectionCounts&) override {}
};
