// qelhost: loads listener plug-ins and replays recorded messages or captured frames through them.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "CCallLadder.h"
#include "CCallTable.h"
#include "CCaptureWriter.h"
#include "CDiscardedRecords.h"
#include "CExtraction.h"
#include "CLearntCalls.h"
#include "CListenerFactory.h"
#include "CModuleLoader.h"
#include "CPartManifest.h"
#include "CPartitionFilter.h"
#include "CReportDirectory.h"
#include "CSchema.h"
#include "CSessionReport.h"
#include "CommandLine.h"
#include "DecodeAttributes.h"
#include "MergeCommand.h"
#include "common/COutputSink.h"
#include "common/Diagnostics.h"
#include "common/ExitStatus.h"
#include "common/OutputWidth.h"
#include "common/StandardDescriptors.h"
#include "common/StopSignals.h"
#include "input/COpenedInput.h"
#include "output/CMessageWriter.h"
#include "output/CNoMessageLines.h"
#include "output/CPageWriter.h"
#include "output/CRecordingWriter.h"
#include "output/CReportTee.h"
#include "output/CTraceWriter.h"
#include "output/ListListeners.h"
#include "recording/CArrayAttributes.h"
#include "run/CReplay.h"
#include "run/CRunProgress.h"
#include "run/ListenerCall.h"
#include "run/ModulePaths.h"
#include "select/CCallLearner.h"

namespace {

int LoadModules(const CHostOptions& options)
{
    std::vector<std::string> modules = options.m_vecModules;
    if (modules.empty()) {
        const std::vector<std::string> candidates = DefaultModulePaths();
        std::error_code unknown;
        const auto found = std::find_if(candidates.begin(), candidates.end(), [&](const std::string& candidate) {
            return std::filesystem::exists(candidate, unknown);
        });
        if (found == candidates.end()) {
            ReportProblem("module " + candidates.front(),
                          "not found, nor " + candidates.back() +
                              " (build the cdma_listeners library or pass --module PATH)");
            return kExitModule;
        }
        modules.push_back(*found);
    }
    std::string error;
    for (const std::string& module : modules) {
        // Modules stay loaded until the process ends: the factory keeps their prototypes.
        if (!CModuleLoader::Load(LoadablePath(module), error)) {
            ReportProblem("module " + module, error);
            return kExitModule;
        }
    }
    return kExitOk;
}

// Whether every input is a regular file that holds a recording; standard input and
// other files that cannot be read twice count as maybe captures.
bool OnlyRecordings(const std::vector<std::string>& inputs)
{
    for (const std::string& input : inputs) {
        struct stat status = {};
        if (input == "-" || ::stat(input.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
            return false;
        COpenedInput opened;
        std::string error;
        if (!opened.Open(input, error) || opened.IsCapture())
            return false;
    }
    return true;
}

// The attributes of the decoder whose values a recording shows as dotted IPv4 addresses.
std::vector<std::int32_t> AddressAttributes(CSchema& schema)
{
    std::vector<std::int32_t> ids;
    for (const CDecodeAttribute& attribute : kDecodeAttributes)
        if (attribute.m_form == EDecodeValueForm::kIpv4)
            ids.push_back(schema.GetAttributeId(attribute.m_name));
    return ids;
}

// The IDs of the -e attributes: each a name the decoder or a loaded listener uses.
bool ResolveFields(const CHostOptions& options, CSchema& schema, std::vector<std::int32_t>& ids)
{
    const CDecodeAttributeIds decoded(schema); // gives the decoder's names their IDs
    for (const std::string& name : options.m_vecFields) {
        const std::int32_t id = schema.FindAttributeId(name);
        if (id == kQelNoAttribute) {
            ReportProblem("-e " + name, "no such attribute: neither the decoder nor a listener uses it");
            return false;
        }
        ids.push_back(id);
    }
    return true;
}

std::unique_ptr<IResultWriter> MakeWriter(const CHostOptions& options, COutputSink& sink, CSchema& schema,
                                          CArrayAttributes& arrays, const CWriterOptions& writerOptions)
{
    if (options.m_bShowInput)
        return std::make_unique<CRecordingWriter>(sink, schema, arrays, AddressAttributes(schema));
    if (options.m_bTrace)
        return std::make_unique<CTraceWriter>(sink, schema, options.m_bInt64AsString);
    if (options.m_bCalls || !options.m_strLadder.empty())
        return std::make_unique<CNoMessageLines>();
    return std::make_unique<CMessageWriter>(sink, schema, arrays, writerOptions);
}

// How the run replays its inputs, whichever pass it makes.
CReplayOptions ReplayOptionsOf(const CHostOptions& options, const CWriterOptions& writerOptions)
{
    CReplayOptions replayOptions;
    replayOptions.m_carriedIdleMicroseconds = options.m_report.m_idleMicroseconds;
    replayOptions.m_bSkipBad = options.m_bSkipBad;
    replayOptions.m_bOneAnalysis = options.m_bOneAnalysis;
    replayOptions.m_bFlushEachMessage = options.m_bFlushEachMessage;
    replayOptions.m_threads = options.m_threads;
    replayOptions.m_bReportUnread = !options.m_bShowInput;
    replayOptions.m_vecAlsoRead = writerOptions.m_vecFields;
    replayOptions.m_decoder = options.m_decoder;
    return replayOptions;
}

// --partition: the filter that leaves other parts' frames and messages, set in `replayOptions`;
// null for a whole run. Both passes of a selection read twice take the same part, so that they
// number the messages alike.
std::unique_ptr<CPartitionFilter> PartitionOf(const CHostOptions& options, CSchema& schema,
                                              CReplayOptions& replayOptions)
{
    if (!options.m_bPartitioned)
        return nullptr;
    auto partition = std::make_unique<CPartitionFilter>(options.m_partition, schema);
    replayOptions.m_decoder.m_pOuterFilter = partition.get();
    replayOptions.m_pPartition = partition.get();
    return partition;
}

// The first pass of a selection that needs to know how calls end: the whole analysis, every message
// shown to a session report that keeps no record, with the selection but the states. It writes
// nothing, says nothing and counts in no summary; the second pass meets whatever went wrong again.
void LearnCalls(const CHostOptions& options, const CWriterOptions& writerOptions, const CSelection& selection,
                CLearntCalls& learnt)
{
    CSchema& schema = GetSchema();
    CArrayAttributes arrays(schema);
    CNoMessageLines noLines;
    CDiscardedRecords noFiles;
    CSessionReport report(schema, noFiles, options.m_report);
    const CSelection first = selection.FirstPass();
    CExtraction extraction(first, nullptr, schema);
    CCallLearner learner(selection, learnt);
    learner.Attach(report, extraction);
    COutputSink unwritten;
    CRunProgress quiet(true);
    CReplayOptions replayOptions = ReplayOptionsOf(options, writerOptions);
    replayOptions.m_bFlushEachMessage = false;
    replayOptions.m_pReport = &report;
    replayOptions.m_pExtraction = &extraction;
    replayOptions.m_bFirstPass = true;
    const std::unique_ptr<CPartitionFilter> partition = PartitionOf(options, schema, replayOptions);
    CReplay replay(GetListenerFactory(), schema, arrays, noLines, unwritten, quiet, replayOptions);
    replay.ReplayInputs(options.m_vecInputs);
    learner.Finish();
}

// `page`: the report page's sink, when --html asks for one; `extraction`: the selection, when given.
int Run(const CHostOptions& options, const CWriterOptions& writerOptions, COutputSink& sink, CRunProgress& progress,
        IReportSink* page, CExtraction* extraction)
{
    CSchema& schema = GetSchema();
    if (options.m_bList) {
        ListListeners(GetListenerFactory(), schema, sink);
        return kExitOk;
    }
    // Showing the input runs no listener.
    const CListenerFactory noListeners;
    const CListenerFactory& factory = options.m_bShowInput ? noListeners : GetListenerFactory();
    CArrayAttributes arrays(schema);
    const std::unique_ptr<IResultWriter> writer = MakeWriter(options, sink, schema, arrays, writerOptions);
    // The session report, when asked for: its files, its page, both, or neither (--calls alone), fed after the
    // listeners.
    std::unique_ptr<CReportDirectory> reportFiles;
    CDiscardedRecords noFiles;
    std::unique_ptr<CReportTee> tee;
    std::unique_ptr<CSessionReport> report;
    CCallTable calls;
    CCallLadder ladder(options.m_strLadder);
    const bool drawsLadder = !options.m_strLadder.empty();
    std::string error;
    if (!options.m_strReportFolder.empty()) {
        reportFiles = std::make_unique<CReportDirectory>(options.m_reportFormat);
        if (!reportFiles->Open(options.m_strReportFolder, error)) {
            ReportProblem(error);
            return kExitIo;
        }
    }
    IReportSink* reportSink = reportFiles.get();
    if (page != nullptr)
        reportSink = reportFiles ? (tee = std::make_unique<CReportTee>(*reportFiles, *page)).get() : page;
    if (reportSink != nullptr || options.m_bCalls || drawsLadder) {
        report =
            std::make_unique<CSessionReport>(schema, reportSink != nullptr ? *reportSink : noFiles, options.m_report);
        if (options.m_bCalls)
            report->OnDialogueWritten([&calls](const CSipReport::CDialogue& dialogue) { calls.Add(dialogue); });
        if (drawsLadder) {
            report->OnDialogueWritten(
                [&ladder](const CSipReport::CDialogue& dialogue) { ladder.AddDialogue(dialogue); });
            report->OnSipMessageWritten(
                [&ladder](const CSipReport::CDialogue& dialogue, const CSipReport::CMessage& message) {
                    ladder.AddMessage(dialogue, message);
                });
        }
    }
    CReplayOptions replayOptions = ReplayOptionsOf(options, writerOptions);
    replayOptions.m_pReport = report.get();
    // With threads the report takes its messages on a thread of its own (the first pass of a
    // selection keeps its report inline: its learner attaches to the report).
    replayOptions.m_bReportThread = options.m_threads > 1;
    replayOptions.m_pExtraction = extraction;
    const std::unique_ptr<CPartitionFilter> partition = PartitionOf(options, schema, replayOptions);
    CReplay replay(factory, schema, arrays, *writer, sink, progress, replayOptions);
    const int status = replay.ReplayInputs(options.m_vecInputs);
    if (report)
        progress.Counts().m_report = report->Counts();
    if (options.m_bCalls && status == kExitOk) {
        calls.Write(sink.Buffer(), report->Counts());
        sink.LineDone();
    }
    if (drawsLadder && status == kExitOk) {
        if (ladder.Empty())
            ReportProblem("--ladder " + options.m_strLadder, "no SIP dialogue with this Call-ID");
        ladder.Write(sink.Buffer(), OutputWidth());
        sink.LineDone();
    }
    if (reportFiles && !reportFiles->Close(error)) {
        ReportProblem(error);
        return status != kExitOk ? status : kExitIo;
    }
    return status;
}

// The decoder's counts by name, as the summary names them.
TTextCounts DecoderCounts(const CRunCounts& counts)
{
    TTextCounts named;
    counts.m_decoded.ForEachOutcome([&named](const char* name, std::uint64_t count) { named[name] += count; });
    for (const auto& [linkType, count] : counts.m_unreadLinkTypes)
        named["unsupported-link-type " + std::to_string(linkType)] += count;
    return named;
}

// What the report page's header shows of the run.
CPageRun PageRun(const CHostOptions& options, const CRunCounts& counts)
{
    CPageRun run;
    run.m_vecInputs = options.m_vecInputs;
    run.m_vecArguments = options.m_vecAnalysisArguments;
    run.m_messages = counts.m_messages;
    run.m_frames = counts.m_decoded.m_frames;
    run.m_mapDecoder = DecoderCounts(counts);
    return run;
}

// A part's report folder gets the manifest the merge reads (partition/CPartManifest.h).
bool WriteManifest(const CHostOptions& options, const CRunCounts& counts)
{
    CPartManifest manifest;
    manifest.m_partition = options.m_partition;
    manifest.m_vecInputs = options.m_vecInputs;
    manifest.m_vecInputBytes = InputBytes(options.m_vecInputs);
    manifest.m_bOneAnalysis = options.m_bOneAnalysis;
    manifest.m_vecArguments = options.m_vecAnalysisArguments;
    manifest.m_strFormat = options.m_reportFormat == EReportFormat::kCsv ? "csv" : "jsonl";
    manifest.m_messages = counts.m_messages;
    manifest.m_messagesLeft = counts.m_messagesLeft;
    manifest.m_frames = counts.m_decoded.m_frames;
    manifest.m_framesLeft = counts.m_decoded.m_otherParts;
    manifest.m_mapDecoder = DecoderCounts(counts);
    if (counts.m_report)
        manifest.m_report = *counts.m_report;
    std::string error;
    if (WritePartManifest(options.m_strReportFolder, manifest, error))
        return true;
    ReportProblem(error);
    return false;
}

// What the selection picked, on standard error: always when it picked nothing, else with the summary.
void ReportExtraction(const CExtraction& extraction, const CCaptureWriter* writer, const CHostOptions& options)
{
    const CExtractionCounts& counts = extraction.Counts();
    const std::string written = writer != nullptr ? options.m_strCaptureOutput : std::string();
    if (counts.m_picked == 0 && !options.m_selection.Empty()) {
        ReportProblem(written.empty() ? "the selection picks no message"
                                      : "the selection picks no message: " + written + " holds no frame");
        return;
    }
    if (counts.m_framesLost != 0)
        ReportProblem(written, std::to_string(counts.m_framesLost) +
                                   " frames of picked messages had given way to later ones and are missing");
    if (counts.m_registrationsNotHeld != 0)
        ReportProblem(written, std::to_string(counts.m_registrationsNotHeld) +
                                   " A11 registrations were not held (too many tunnels at once) and may be missing");
    if (options.m_bQuiet)
        return;
    std::string line =
        std::to_string(counts.m_picked) + " of " + std::to_string(counts.m_messages) + " messages selected";
    if (writer != nullptr)
        line += ", " + std::to_string(writer->Frames()) + " frames written to " + written +
                (writer->PcapngWritten() ? " (pcapng: several link types)" : " (pcap)");
    ReportProblem(line);
}

int LoadAndRun(const CHostOptions& options)
{
    if (!options.m_strCaptureOptions.empty() && !options.m_bList && OnlyRecordings(options.m_vecInputs)) {
        ReportProblem(options.m_strCaptureOptions + ": only for captures, and every input is a recording");
        return kExitUsage;
    }
    const int loaded = options.m_bShowInput ? kExitOk : LoadModules(options);
    if (loaded != kExitOk)
        return loaded;
    CWriterOptions writerOptions;
    writerOptions.m_bInt64AsString = options.m_bInt64AsString;
    if (!ResolveFields(options, GetSchema(), writerOptions.m_vecFields))
        return kExitUsage;
    COutputSink sink;
    std::string error;
    if (!sink.Open(options.m_strOutput, error)) {
        ReportProblem(options.m_strOutput, "cannot open for writing: " + error);
        return kExitIo;
    }
    CPageWriter page;
    if (!options.m_strHtml.empty() && !page.Open(options.m_strHtml, error)) {
        ReportProblem(options.m_strHtml, "cannot open for writing: " + error);
        return kExitIo;
    }
    CCaptureWriter captureWriter;
    const bool writesCapture = !options.m_strCaptureOutput.empty() && !options.m_bList;
    if (writesCapture && !captureWriter.Open(options.m_strCaptureOutput)) {
        ReportProblem(captureWriter.Error());
        return kExitIo;
    }
    CSelection selection = options.m_selection;
    selection.ResolveIds(GetSchema());
    std::unique_ptr<CExtraction> extraction;
    if (writesCapture || !selection.Empty())
        extraction = std::make_unique<CExtraction>(selection, writesCapture ? &captureWriter : nullptr, GetSchema());
    CRunProgress progress(options.m_bQuiet || options.m_bList);
    CLearntCalls learnt;
    int status = kExitOk;
    try {
        if (selection.NeedsFirstPass() && !options.m_bList) {
            LearnCalls(options, writerOptions, selection, learnt);
            selection.UseLearnt(&learnt);
        }
        status = Run(options, writerOptions, sink, progress, options.m_strHtml.empty() ? nullptr : &page.Sink(),
                     extraction.get());
    } catch (const CListenerFailure& failure) {
        sink.Flush();
        ReportProblem("listener", failure.what());
        return kExitListener;
    }
    // A part's report stands as a whole run's does (damage or an unread input ends neither), and so does its
    // manifest.
    const bool reported = status == kExitOk || status == kExitBadInput || (status == kExitIo && !sink.Failed());
    if (options.m_bPartitioned && !options.m_strReportFolder.empty() && reported &&
        !WriteManifest(options, progress.Counts()) && status == kExitOk)
        status = kExitIo;
    if (!options.m_strHtml.empty() && !page.Write(PageRun(options, progress.Counts()), error)) {
        ReportProblem(options.m_strHtml, "cannot write the report page: " + error);
        if (status == kExitOk)
            status = kExitIo;
    }
    // The frames picked before any damage stand, as the results do.
    if (writesCapture && !captureWriter.Finish() && status == kExitOk) {
        sink.Flush();
        ReportProblem(captureWriter.Error());
        status = kExitIo;
    }
    if (!sink.Flush() && status == kExitOk) {
        ReportProblem("output", "cannot write: " + sink.Error());
        return kExitIo;
    }
    // A capture that ends damaged or a malformed line still gets its summary (the frames
    // before the damage stand); so does a run that skipped an input it could not read.
    if (status == kExitOk || status == kExitBadInput || (status == kExitIo && !sink.Failed()))
        progress.Finish();
    if (extraction)
        ReportExtraction(*extraction, writesCapture ? &captureWriter : nullptr, options);
    return status;
}

// A failed write to standard output or error (--help, the summary, a diagnostic) fails a run that went well.
int Checked(int status)
{
    std::string error;
    if (StandardStreamsWritten(error) || status != kExitOk)
        return status;
    ReportProblem("output", "cannot write " + error);
    return kExitIo;
}

} // namespace

int main(int argc, char** argv)
{
    OpenClosedStandardDescriptors();
    if (IsMergeCommand(argc, argv)) {
        CMergeOptions merge;
        const int parsed = ParseMergeCommandLine(argc, argv, merge);
        if (parsed >= 0)
            return Checked(parsed);
        try {
            return Checked(RunMerge(merge));
        } catch (const std::exception& failure) {
            ReportProblem("failure", failure.what());
            return kExitFailure;
        }
    }
    CHostOptions options;
    const int parsed = ParseCommandLine(argc, argv, options);
    if (parsed >= 0)
        return Checked(parsed);
    InstallStopSignals();
    try {
        const int status = Checked(LoadAndRun(options));
        // Everything is written by now, the summary too.
        EndAsTheStopSignalWould();
        return status;
    } catch (const std::exception& failure) {
        ReportProblem("failure", failure.what());
        return kExitFailure;
    }
}
