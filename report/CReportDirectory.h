// The report's files in one folder, each written record by record as the run goes:
// FOLDER/tunnels.jsonl, FOLDER/sip.jsonl, ... (or .csv), one line per record.
#pragma once

#include <array>
#include <cstdio>
#include <memory>
#include <string>

#include "CRecordLine.h"
#include "IReportSink.h"

class CReportDirectory final : public IReportSink {
public:
    explicit CReportDirectory(EReportFormat format);
    ~CReportDirectory() override;
    CReportDirectory(const CReportDirectory&) = delete;
    CReportDirectory& operator=(const CReportDirectory&) = delete;

    // Makes the folder when it does not exist (its parent must) and opens every file
    // afresh; false with `error` naming the path and what went wrong.
    bool Open(const std::string& folder, std::string& error);
    // Writes out what is buffered; false with `error` once any write has failed.
    bool Close(std::string& error);
    bool Failed() const { return !m_strError.empty(); }

    IRecordFields& BeginRecord(EReportFile file) override;
    CJsonLineFields* BeginJsonRecord(EReportFile file) override;
    void EndRecord() override;
    std::unique_ptr<CRecordLine> SpeltLine() const override { return MakeRecordLine(m_format); }
    void WriteSpelt(EReportFile file, const CRecordLine& spelt) override;
    // A record already spelt as a line of the folder's form, its newline included (JSON Lines: a CSV
    // file's header comes from a record's fields).
    void WriteLine(EReportFile file, std::string_view line);

private:
    struct CFile {
        std::string m_path;
        std::FILE* m_pFile = nullptr;
        std::unique_ptr<CRecordLine> m_pLine;
        bool m_bHeaderWritten = false;
    };

    void Write(CFile& file, std::string_view text);
    // Writes the lines the file's record line holds.
    void WriteHeld(CFile& file);

    EReportFormat m_format;
    std::array<CFile, kReportFileCount> m_files;
    CFile* m_pCurrent = nullptr;
    std::string m_strError;
};
