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

std::string CPageWriter::Fill(std::string_view asset, const CPageData& data, const CPageRun& run)
{
    const std::size_t at = asset.find(kPageDataPlaceholder);
    if (at == std::string_view::npos || asset.find(kPageDataPlaceholder, at + 1) != std::string_view::npos)
        return {};
    CTextBuffer text(asset.size() + 4096);
    text.Append(asset.substr(0, at));
    data.Append(text, run);
    text.Append(asset.substr(at + kPageDataPlaceholder.size()));
    return std::string(text.View());
}

bool CPageWriter::Write(const CPageRun& run, std::string& error)
{
    const std::string page = Fill(PageAsset(), m_data, run);
    if (page.empty()) {
        error = "the built-in page asset has no single data placeholder (rebuild it: see report/page/README.md)";
        return false;
    }
    std::FILE* file = m_pFile.get();
    if (std::fwrite(page.data(), 1, page.size(), file) != page.size() || std::fflush(file) != 0) {
        error = std::strerror(errno);
        return false;
    }
    return true;
}
