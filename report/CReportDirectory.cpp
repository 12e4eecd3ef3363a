#include "CReportDirectory.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

// Records are small and many: a file's lines are held until this many bytes go out in one write.
constexpr std::size_t kBlockBytes = std::size_t{1} << 18;

} // namespace

CReportDirectory::CReportDirectory(EReportFormat format) : m_format(format) {}

CReportDirectory::~CReportDirectory()
{
    std::string ignored;
    Close(ignored);
}

bool CReportDirectory::Open(const std::string& folder, std::string& error)
{
    if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
        error = folder + ": cannot make the report folder: " + std::strerror(errno);
        return false;
    }
    for (std::size_t i = 0; i < kReportFileCount; ++i) {
        CFile& file = m_files[i];
        file.m_pLine = MakeRecordLine(m_format);
        // A block and the record that fills it: a file that takes long to fill one does not grow by steps.
        file.m_pLine->Reserve(2 * kBlockBytes);
        file.m_path = folder + '/' + kReportFileStems[i] + '.' + file.m_pLine->Extension();
        file.m_pFile = m_fresh.Open(file.m_path);
        if (file.m_pFile == nullptr) {
            error = file.m_path + ": cannot open for writing: " + std::strerror(errno);
            return false;
        }
    }
    m_fresh.Release();
    return true;
}

bool CReportDirectory::Close(std::string& error)
{
    for (CFile& file : m_files) {
        if (file.m_pFile == nullptr)
            continue;
        WriteHeld(file);
        if (std::fclose(file.m_pFile) != 0 && file.m_strError.empty())
            file.m_strError = file.m_path + ": cannot write: " + std::strerror(errno);
        file.m_pFile = nullptr;
    }
    for (const CFile& file : m_files)
        if (!file.m_strError.empty()) {
            error = file.m_strError;
            return false;
        }
    error.clear();
    return true;
}

IRecordFields& CReportDirectory::BeginRecord(EReportFile file)
{
    m_pCurrent = &m_files[static_cast<std::size_t>(file)];
    m_pCurrent->m_pLine->Begin();
    return *m_pCurrent->m_pLine;
}

CJsonLineFields* CReportDirectory::BeginJsonRecord(EReportFile file)
{
    CFile& chosen = m_files[static_cast<std::size_t>(file)];
    CJsonLineFields* json = chosen.m_pLine->JsonFields();
    if (json != nullptr) {
        m_pCurrent = &chosen;
        chosen.m_pLine->Begin();
    }
    return json;
}

void CReportDirectory::EndRecord()
{
    CFile& file = *m_pCurrent;
    file.m_pLine->End();
    if (!file.m_bHeaderWritten) {
        // Nothing is held before the first record: the header goes out ahead of it.
        Write(file, file.m_pLine->Header());
        file.m_bHeaderWritten = true;
    }
    if (file.m_pLine->Held().size() >= kBlockBytes)
        WriteHeld(file);
}

void CReportDirectory::WriteLine(EReportFile file, std::string_view line)
{
    // After the lines held before it, as a record's line would be.
    CFile& held = m_files[static_cast<std::size_t>(file)];
    held.m_pLine->Hold(line);
    if (held.m_pLine->Held().size() >= kBlockBytes)
        WriteHeld(held);
}

void CReportDirectory::WriteSpelt(EReportFile file, const CRecordLine& spelt)
{
    const std::string_view lines = spelt.Held();
    if (lines.empty())
        return;
    CFile& to = m_files[static_cast<std::size_t>(file)];
    if (!to.m_bHeaderWritten) {
        Write(to, spelt.Header());
        to.m_bHeaderWritten = true;
    }
    // After whatever was held before, and straight from the spelt lines: they come in large blocks.
    WriteHeld(to);
    Write(to, lines);
}

void CReportDirectory::WriteHeld(CFile& file)
{
    Write(file, file.m_pLine->Held());
    file.m_pLine->Clear();
}

void CReportDirectory::Write(CFile& file, std::string_view text)
{
    if (file.m_pFile == nullptr || text.empty())
        return;
    if (std::fwrite(text.data(), 1, text.size(), file.m_pFile) != text.size() && file.m_strError.empty())
        file.m_strError = file.m_path + ": cannot write: " + std::strerror(errno);
}
