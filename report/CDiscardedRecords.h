// A sink that keeps no record: for a run that wants the report's dialogues (--calls) but no files.
#pragma once

#include "IReportSink.h"

// Hands itself out as the fields of whatever record is begun, and each field call does nothing, so
// a caller writes its records just as it would to a sink that keeps them. It has no state. The
// IRecordFields base is private: outside code reaches the field methods through the reference
// BeginRecord returns.
class CDiscardedRecords final : public IReportSink, private IRecordFields {
public:
    IRecordFields& BeginRecord(EReportFile) override { return *this; }
    void EndRecord() override {}

private:
    void Null(std::string_view) override {}
    void Integer(std::string_view, std::int64_t) override {}
    void Decimal(std::string_view, std::int64_t, std::uint8_t) override {}
    void Text(std::string_view, std::string_view) override {}
    void Word(std::string_view, std::string_view) override {}
    void Texts(std::string_view, const std::vector<std::string>&) override {}
    void Integers(std::string_view, const std::vector<std::int64_t>&) override {}
    void TextCounts(std::string_view, const TTextCounts&) override {}
    void IntegerCounts(std::string_view, const std::map<std::int64_t, std::uint64_t>&) override {}
    void DirectionCounts(std::string_view, const TDirectionCounts&) override {}
};
