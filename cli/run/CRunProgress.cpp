/*
 * Times a run and writes its state to standard error: a counter line rewritten in place while
 * messages are handled, then a closing summary. The code here only reads m_counts, so the totals
 * must be complete before Finish is called. Finish writes the message line first, then the
 * decoder's line when captures were counted, then the report's line when report counts are
 * present.
 */
#include "run/CRunProgress.h"

#include <unistd.h>

#include <cstdio>

namespace {

constexpr auto kProgressInterval = std::chrono::milliseconds(500);

} // namespace

// Progress needs a terminal, since its line relies on a carriage return to overwrite itself.
// m_lastShown starts at m_start, so the first progress line waits a full interval and a shorter
// run shows none; m_start must stay declared before m_lastShown for this.
CRunProgress::CRunProgress(bool quiet)
    : m_bQuiet(quiet), m_bShowProgress(!quiet && isatty(STDERR_FILENO) != 0), m_start(std::chrono::steady_clock::now()),
      m_lastShown(m_start)
{
}

// The steady clock keeps the elapsed time and rate right when the system time is changed during
// the run.
double CRunProgress::Seconds() const
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
}

// Neither m_bQuiet nor m_bShowProgress is tested here, so that choice belongs before the call.
void CRunProgress::ShowProgress()
{
    const auto now = std::chrono::steady_clock::now();
    // After a line shown at 0.7 s, a call at 1.1 s returns and one at 1.2 s writes again.
    if (now - m_lastShown < kProgressInterval)
        return;
    m_lastShown = now;
    m_bProgressShown = true;
    std::fprintf(stderr, "\rqelhost: %llu messages, %.1f s", static_cast<unsigned long long>(m_counts.m_messages),
                 Seconds());
    std::fflush(stderr);
}

// A quiet run returns before any output, the decoder and report lines included.
void CRunProgress::Finish()
{
    if (m_bQuiet)
        return;
    // Clears the unfinished progress line, so that no tail of it remains beside the summary.
    if (m_bProgressShown)
        std::fputs("\r\033[K", stderr);
    const double seconds = Seconds();
    // 3000 messages in 1.5 s give 2000 messages/s; the test avoids dividing by zero.
    const double rate = seconds > 0 ? static_cast<double>(m_counts.m_messages) / seconds : 0;
    std::fprintf(stderr, "qelhost: %llu messages, %llu writes, %.3f s, %.0f messages/s",
                 static_cast<unsigned long long>(m_counts.m_messages),
                 static_cast<unsigned long long>(m_counts.m_writes), seconds, rate);
    if (m_counts.m_messagesLeft != 0)
        std::fprintf(stderr, ", %llu messages left to other parts",
                     static_cast<unsigned long long>(m_counts.m_messagesLeft));
    if (m_counts.m_skipped != 0)
        std::fprintf(stderr, ", %llu bad lines skipped", static_cast<unsigned long long>(m_counts.m_skipped));
    if (m_counts.m_carriedForgotten != 0)
        std::fprintf(stderr, ", %llu idle dialogues' carried values forgotten",
                     static_cast<unsigned long long>(m_counts.m_carriedForgotten));
    if (m_counts.m_unreadNames != 0)
        std::fprintf(stderr, ", %llu more attribute names not read by any listener",
                     static_cast<unsigned long long>(m_counts.m_unreadNames));
    std::fputs("\n", stderr);
    if (m_counts.m_captures != 0)
        PrintDecoded();
    if (m_counts.m_report)
        PrintReport();
}

// Requires m_report to hold counts, which Finish checks before calling.
void CRunProgress::PrintReport() const
{
    const CReportCounts& report = *m_counts.m_report;
    std::fprintf(stderr, "qelhost: report: %llu tunnels, %llu SIP dialogues, %llu tasks",
                 static_cast<unsigned long long>(report.m_tunnels), static_cast<unsigned long long>(report.m_dialogues),
                 static_cast<unsigned long long>(report.m_tasks));
    // Records cut short by a cap are named, so that a full table is never mistaken for a quiet capture.
    const std::pair<const char*, std::uint64_t> capped[] = {
        {"tunnels gave way at the cap", report.m_tunnelsGaveWay},
        {"dialogues gave way at the cap", report.m_dialoguesGaveWay},
        {"task IDs beyond a dialogue's list", report.m_tasksNotKept},
        {"records written ahead of their turn", report.m_writtenEarly},
    };
    // The first nonzero count opens the parenthesis and later ones follow a comma: counts 2, 0, 5,
    // 0 give " (2 tunnels gave way at the cap, 5 task IDs beyond a dialogue's list)". With all
    // zero, only the newline is written.
    bool any = false;
    for (const auto& [what, count] : capped) {
        if (count == 0)
            continue;
        std::fprintf(stderr, "%s%llu %s", any ? ", " : " (", static_cast<unsigned long long>(count), what);
        any = true;
    }
    std::fputs(any ? ")\n" : "\n", stderr);
}

void CRunProgress::PrintDecoded() const
{
    // What the decoder left undecoded or found damaged is named with its count, so nothing is dropped unseen.
    // A frame is decoded when it gave its messages with nothing counted against it.
    std::fprintf(stderr, "qelhost: %llu frames, %llu decoded",
                 static_cast<unsigned long long>(m_counts.m_decoded.m_frames),
                 static_cast<unsigned long long>(m_counts.m_decoded.m_decoded));
    if (m_counts.m_decoded.m_otherParts != 0)
        std::fprintf(stderr, ", %llu left to other parts",
                     static_cast<unsigned long long>(m_counts.m_decoded.m_otherParts));
    // Shared by the outcomes and the link types below, so both lists fall within one parenthesis.
    // With no outcome named, four frames of link type 113 give " (unsupported-link-type 113 4)".
    bool anyOutcome = false;
    m_counts.m_decoded.ForEachOutcome([&anyOutcome](const char* name, std::uint64_t count) {
        std::fprintf(stderr, "%s%s %llu", anyOutcome ? ", " : " (", name, static_cast<unsigned long long>(count));
        anyOutcome = true;
    });
    for (const auto& [linkType, count] : m_counts.m_unreadLinkTypes) {
        std::fprintf(stderr, "%sunsupported-link-type %ld %llu", anyOutcome ? ", " : " (", static_cast<long>(linkType),
                     static_cast<unsigned long long>(count));
        anyOutcome = true;
    }
    std::fputs(anyOutcome ? ")\n" : "\n", stderr);
    // Written after the newline above, so each such capture gets a line of its own.
    for (const CNoFcsCapture& capture : m_counts.m_vecNoFcsCaptures)
        std::fprintf(stderr,
                     "qelhost: %s: %llu of %llu PPP frames fail their FCS: the capture may carry no FCS "
                     "(--ppp-fcs none reads it so)\n",
                     capture.m_name.c_str(), static_cast<unsigned long long>(capture.m_badFcs),
                     static_cast<unsigned long long>(capture.m_checked));
}
