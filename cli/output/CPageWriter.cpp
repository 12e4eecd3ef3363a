/*
 * Keeps the file that Open made and, once the records are in, builds the whole page in memory and
 * writes it there, so Open must succeed before Write is called.
 */
#include "output/CPageWriter.h"

#include <cerrno>
#include <cstring>

#include "CTextBuffer.h"
#include "PageAsset.h"

bool CPageWriter::Open(const std::string& path, std::string& error)
{
    m_pFile.reset(std::fopen(path.c_str(), "wb"));
    if (!m_pFile)
        error = std::strerror(errno);
    return m_pFile != nullptr;
}

bool CPageWriter::Fill(std::string_view asset, const CPageData& data, const CPageRun& run, CTextBuffer& page)
{
    const std::size_t at = asset.find(kPageDataPlaceholder);
    // Searching again from at + 1 finds a second placeholder.
    if (at == std::string_view::npos || asset.find(kPageDataPlaceholder, at + 1) != std::string_view::npos)
        return false;
    page.Append(asset.substr(0, at));
    data.Append(page, run);
    page.Append(asset.substr(at + kPageDataPlaceholder.size()));
    return true;
}

bool CPageWriter::Write(const CPageRun& run, std::string& error)
{
    CTextBuffer page(PageAsset().size() + 4096);
    if (!Fill(PageAsset(), m_data, run, page)) {
        error = "the built-in page asset has no single data placeholder (rebuild it: see report/page/README.md)";
        return false;
    }
    std::FILE* file = m_pFile.get();
    // Flushing here brings out errors of buffered data, such as a full disk, while they can still
    // be reported: CCloseFile drops the result of fclose.
    if (std::fwrite(page.View().data(), 1, page.Size(), file) != page.Size() || std::fflush(file) != 0) {
        error = std::strerror(errno);
        return false;
    }
    return true;
}
