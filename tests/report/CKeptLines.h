// A report sink that keeps every record's line, file by file, for tests that drive the
// session report directly.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "CJsonRecordLine.h"
#include "IReportSink.h"

class CKeptLines final : public IReportSink {
public:
    IRecordFields& BeginRecord(EReportFile file) override
    {
        m_current = static_cast<std::size_t>(file);
        m_line.Clear();
        m_line.Begin();
        return m_line;
    }
    void EndRecord() override { m_files[m_current].emplace_back(m_line.End()); }
    const std::vector<std::string>& Of(EReportFile file) const { return m_files[static_cast<std::size_t>(file)]; }

private:
    CJsonRecordLine m_line;
    std::size_t m_current = 0;
    std::array<std::vector<std::string>, kReportFileCount> m_files;
};
