/*
 * Turns the report folders of several parts into one report, optionally with an HTML page, and
 * maps each failure to an exit status. RunMerge opens the parts first, because the choice of
 * format depends on theirs, then opens the outputs, merges, closes the report files and only then
 * writes the page. One CReportMerge carries the state throughout: its run and counts feed the page
 * and the summary, and it tells an unread file from bad input when a step fails.
 */
#include "MergeCommand.h"

#include <cstdio>
#include <memory>

#include "CReportDirectory.h"
#include "CReportMerge.h"
#include "common/Diagnostics.h"
#include "common/ExitStatus.h"
#include "output/CPageWriter.h"
#include "output/CReportTee.h"

namespace {

// A part's file not read is an input not read; a malformed or mismatched part is bad input.
int MergeFailure(const CReportMerge& merge, const std::string& error)
{
    ReportProblem(error);
    return merge.Unread() ? kExitIo : kExitBadInput;
}

void PrintSummary(const CReportMerge& merge, std::size_t parts)
{
    const CMergeCounts& counts = merge.Counts();
    const CReportCounts& report = merge.Run().m_report;
    const auto records = [&counts](EReportFile file) {
        return static_cast<unsigned long long>(counts.m_records[static_cast<std::size_t>(file)]);
    };
    std::fprintf(stderr,
                 "qelhost: merged %zu parts: %llu messages; report: %llu tunnels, %llu SIP dialogues, %llu tasks, "
                 "%llu SIP messages, %llu traffic records, %llu neighbour records\n",
                 parts, static_cast<unsigned long long>(merge.Run().m_messages),
                 static_cast<unsigned long long>(report.m_tunnels), static_cast<unsigned long long>(report.m_dialogues),
                 static_cast<unsigned long long>(report.m_tasks), records(EReportFile::kMessages),
                 records(EReportFile::kTraffic), records(EReportFile::kNeighbours));
    std::fprintf(stderr,
                 "qelhost: cross-partition-call-id %llu (dialogues whose Call-ID appears in more than one part: "
                 "only they can differ from a single run)\n",
                 static_cast<unsigned long long>(counts.m_crossPartitionCallIds));
    // Printed only when nonzero, whereas the Call-ID line above appears even with a count of 0.
    if (counts.m_crossPartitionTunnelKeys != 0)
        std::fprintf(stderr,
                     "qelhost: cross-partition-tunnel-key %llu (tunnel keys that several PCF-PDSN pairs in different "
                     "parts use: a single run reports each as one tunnel)\n",
                     static_cast<unsigned long long>(counts.m_crossPartitionTunnelKeys));
}

} // namespace

int RunMerge(const CMergeOptions& options)
{
    CReportMerge merge;
    std::string error;
    if (!merge.Open(options.m_vecParts, error))
        return MergeFailure(merge, error);
    // An empty --report-format falls back to the parts' own, so CSV parts merged with neither that
    // option nor --html count as verbatim and pass the check below.
    const std::string& format = options.m_strFormat.empty() ? merge.Run().m_strFormat : options.m_strFormat;
    // Lines in the parts' own form are copied; another form and the page are written from each record's fields,
    // which the merge reads of JSON Lines.
    const bool verbatim = format == merge.Run().m_strFormat && options.m_strHtml.empty();
    if (!verbatim && merge.Run().m_strFormat == "csv") {
        ReportProblem(options.m_vecParts.front(), "a CSV report merges into CSV alone, without --html (run the "
                                                  "parts with --report-format jsonl for JSON Lines or the page)");
        return kExitUsage;
    }
    // Opened before the report folder, so a page path that cannot be opened ends the run before
    // the report files are touched.
    CPageWriter page;
    if (!options.m_strHtml.empty() && !page.Open(options.m_strHtml, error)) {
        ReportProblem(options.m_strHtml, "cannot open for writing: " + error);
        return kExitIo;
    }
    CReportDirectory files(format == "csv" ? EReportFormat::kCsv : EReportFormat::kJsonLines);
    if (!files.Open(options.m_strReportFolder, error)) {
        ReportProblem(error);
        return kExitIo;
    }
    // With a page, the tee stands in for the files so that one Merge pass feeds both. It is
    // declared at this level because sink holds only a raw pointer, which must stay valid through
    // the merge.
    std::unique_ptr<CReportTee> tee;
    IReportSink* sink = &files;
    if (!options.m_strHtml.empty())
        sink = (tee = std::make_unique<CReportTee>(files, page.Sink())).get();
    const bool merged = verbatim ? merge.MergeLines(files, error) : merge.Merge(*sink, error);
    // The files are closed before the merge result is checked, so this also happens after a failed
    // merge. The separate closeError keeps the merge's own message in error for MergeFailure.
    std::string closeError;
    if (!files.Close(closeError)) {
        ReportProblem(closeError);
        return kExitIo;
    }
    if (!merged)
        return MergeFailure(merge, error);
    // By now the report files are closed, so a page failure changes the exit status and skips the
    // summary but leaves them as merged.
    if (!options.m_strHtml.empty()) {
        const CPartManifest& run = merge.Run();
        CPageRun pageRun;
        pageRun.m_vecInputs = run.m_vecInputs;
        pageRun.m_vecArguments = run.m_vecArguments;
        pageRun.m_messages = run.m_messages;
        pageRun.m_frames = run.m_frames;
        pageRun.m_mapDecoder = run.m_mapDecoder;
        if (!page.Write(pageRun, error)) {
            ReportProblem(options.m_strHtml, "cannot write the report page: " + error);
            return kExitIo;
        }
    }
    PrintSummary(merge, options.m_vecParts.size());
    return kExitOk;
}
