// A report sink that keeps every record's line, file by file, for tests that drive the
// session report directly; it takes lines spelt elsewhere when told to.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "CJsonRecordLine.h"
#include "IReportSink.h"

class CKeptLines final : public IReportSink {
public:
    explicit CKeptLines(bool takesLines = false) : m_bTakesLines(takesLines) {}

    IRecordFields& BeginRecord(EReportFile file) override
    {
        m_current = static_cast<std::size_t>(file);
        m_line.Clear();
        m_line.Begin();
        return m_line;
    }
    void EndRecord() override { m_files[m_current].emplace_back(m_line.End()); }
    bool TakesJsonLines(EReportFile /*file*/) const override { return m_bTakesLines; }
    void WriteJsonLines(EReportFile file, std::string_view lines) override
    {
        ++m_handed;
        for (std::size_t start = 0; start < lines.size();) {
            const std::size_t end = lines.find('\n', start) + 1;
            m_files[static_cast<std::size_t>(file)].emplace_back(lines.substr(start, end - start));
            start = end;
        }
    }

    const std::vector<std::string>& Of(EReportFile file) const { return m_files[static_cast<std::size_t>(file)]; }
    // How many times lines were handed in.
    std::size_t Handed() const { return m_handed; }

private:
    bool m_bTakesLines;
    CJsonRecordLine m_line;
    std::size_t m_current = 0;
    std::array<std::vector<std::string>, kReportFileCount> m_files;
    std::size_t m_handed = 0;
};
