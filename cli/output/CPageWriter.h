// --html FILE: the session report as one self-contained HTML page. The page's code
// and styles are the asset built in report/page/ and embedded at build time; the
// records gathered during the run go into the asset's one data placeholder.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "CTextBuffer.h"
#include "output/CPageData.h"

class CPageWriter {
public:
    // Opens `path` now, so that a page that cannot be written fails before the run.
    bool Open(const std::string& path, std::string& error);
    IReportSink& Sink() { return m_data; }
    // Writes the page with the records gathered; false with `error` when it cannot.
    bool Write(const CPageRun& run, std::string& error);

    // Appends the page: `asset` with its placeholder replaced by the data; false, with
    // nothing appended, when the asset does not hold the placeholder exactly once.
    static bool Fill(std::string_view asset, const CPageData& data, const CPageRun& run, CTextBuffer& page);

private:
    struct CCloseFile {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };

    CPageData m_data;
    std::unique_ptr<std::FILE, CCloseFile> m_pFile;
};
