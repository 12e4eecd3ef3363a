// The report's files in one folder, each written record by record as the run goes:
// FOLDER/tunnels.jsonl, FOLDER/sip.jsonl, ... (or .csv), one line per record.
#pragma once

#include <array>
#include <cstdio>
#include <memory>
#include <string>

#include "CFreshFiles.h"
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
    // Writes out what is buffered; false with `error` once any write has failed (the first file's
    // in the folder's order whose write failed, whichever thread wrote it).
    bool Close(std::string& error);

    IRecordFields& BeginRecord(EReportFile file) override;
    CJsonLineFields* BeginJsonRecord(EReportFile file) override;
    void EndRecord() override;
    std::unique_ptr<CRecordLine> SpeltLine() const override { return MakeRecordLine(m_format); }
    // From any one thread at a time for the file; the other files' records meanwhile from another.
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
        std::string m_strError; // its first failed write; each file is written by one thread at a time
    };

    void Write(CFile& file, std::string_view text);
    // Writes the lines the file's record line holds.
    void WriteHeld(CFile& file);

    EReportFormat m_format;
    std::array<CFile, kReportFileCount> m_files;
    CFile* m_pCurrent = nullptr;
    CFreshFiles m_fresh; // the earlier run's files in the way, closed on a thread of their own
};
