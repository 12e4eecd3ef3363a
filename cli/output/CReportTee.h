// Both the report's files and its page from one report: every record goes to both sinks.
#pragma once

#include "IReportSink.h"

// Lets a caller fill one record and have two sinks receive it. BeginRecord opens a record in each
// sink and returns the tee itself as the record's fields; the private base means outside code
// reaches the field methods through that reference. Each field call goes through Both, which
// repeats it on the first record and then on the second. The kept record pointers change only in
// BeginRecord, so one record is open at a time and fields belong between BeginRecord and
// EndRecord. The sinks are held by reference and must outlive the tee.
class CReportTee final : public IReportSink, private IRecordFields {
public:
    CReportTee(IReportSink& first, IReportSink& second) : m_first(first), m_second(second) {}

    IRecordFields& BeginRecord(EReportFile file) override
    {
        // Kept as addresses, so each sink's record must stay in place until its fields are
        // written.
        m_pFirst = &m_first.BeginRecord(file);
        m_pSecond = &m_second.BeginRecord(file);
        return *this;
    }
    void EndRecord() override
    {
        m_first.EndRecord();
        m_second.EndRecord();
    }

private:
    // Each field to both records.
    template <typename Field> void Both(Field&& field)
    {
        // The same callable runs twice, so it must not move from or use up what it captures.
        field(*m_pFirst);
        field(*m_pSecond);
    }

    void Null(std::string_view name) override
    {
        Both([&](IRecordFields& f) { f.Null(name); });
    }
    void Integer(std::string_view name, std::int64_t value) override
    {
        Both([&](IRecordFields& f) { f.Integer(name, value); });
    }
    void Decimal(std::string_view name, std::int64_t scaled, std::uint8_t decimals) override
    {
        Both([&](IRecordFields& f) { f.Decimal(name, scaled, decimals); });
    }
    void Text(std::string_view name, std::string_view value) override
    {
        Both([&](IRecordFields& f) { f.Text(name, value); });
    }
    void RepeatedText(std::string_view name, std::string_view value) override
    {
        Both([&](IRecordFields& f) { f.RepeatedText(name, value); });
    }
    void Word(std::string_view name, std::string_view value) override
    {
        Both([&](IRecordFields& f) { f.Word(name, value); });
    }
    void Texts(std::string_view name, const std::vector<std::string>& values) override
    {
        Both([&](IRecordFields& f) { f.Texts(name, values); });
    }
    void Integers(std::string_view name, const std::vector<std::int64_t>& values) override
    {
        Both([&](IRecordFields& f) { f.Integers(name, values); });
    }
    void TextCounts(std::string_view name, const TTextCounts& counts) override
    {
        Both([&](IRecordFields& f) { f.TextCounts(name, counts); });
    }
    void IntegerCounts(std::string_view name, const std::map<std::int64_t, std::uint64_t>& counts) override
    {
        Both([&](IRecordFields& f) { f.IntegerCounts(name, counts); });
    }
    void DirectionCounts(std::string_view name, const TDirectionCounts& counts) override
    {
        Both([&](IRecordFields& f) { f.DirectionCounts(name, counts); });
    }

    IReportSink& m_first;
    IReportSink& m_second;
    // Null until the first BeginRecord; Both dereferences them without a check.
    IRecordFields* m_pFirst = nullptr;
    IRecordFields* m_pSecond = nullptr;
};
