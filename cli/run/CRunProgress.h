// The run's counts, the progress line while a large input is read (only when
// standard error is a terminal) and the summary at the end, both on standard error.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "DecodeOutcome.h"
#include "ReportSettings.h"

// A capture more than half of whose PPP frames failed their FCS: one written without it, most likely.
struct CNoFcsCapture {
    std::string m_name;
    std::uint64_t m_badFcs;
    std::uint64_t m_checked;
};

struct CRunCounts {
    std::uint64_t m_messages = 0;
    std::uint64_t m_messagesLeft = 0; // a recording's messages left to other parts (--partition)
    std::uint64_t m_writes = 0;
    std::uint64_t m_skipped = 0; // bad lines skipped with --skip-bad
    std::uint64_t m_captures = 0;
    CDecodeCounters m_decoded;                               // over every capture of the run
    std::map<std::int32_t, std::uint64_t> m_unreadLinkTypes; // frames by link type the decoder does not read
    std::uint64_t m_damagedCaptures = 0;                     // captures that ended in damage after their frames
    std::uint64_t m_unreadNames = 0;                         // attribute names no listener reads, beyond those named
    std::vector<CNoFcsCapture> m_vecNoFcsCaptures;
    std::uint64_t m_carriedForgotten = 0;  // dialogues whose carried values aged out
    std::optional<CReportCounts> m_report; // the session report's, when one is made
};

class CRunProgress {
public:
    explicit CRunProgress(bool quiet);

    CRunCounts& Counts() { return m_counts; }

    // Called after every message; looks at the clock only now and then.
    void Tick()
    {
        if (m_bShowProgress && (m_counts.m_messages & kTickMask) == 0)
            ShowProgress();
    }

    // The summary line (and, when captures were read, the decoder's), after the progress line is cleared.
    void Finish();

private:
    static constexpr std::uint64_t kTickMask = (std::uint64_t{1} << 16) - 1;

    void ShowProgress();
    void PrintDecoded() const;
    void PrintReport() const;
    double Seconds() const;

    bool m_bQuiet;
    bool m_bShowProgress;
    bool m_bProgressShown = false;
    CRunCounts m_counts;
    std::chrono::steady_clock::time_point m_start;
    std::chrono::steady_clock::time_point m_lastShown;
};
