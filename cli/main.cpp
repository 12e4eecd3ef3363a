// qelhost: loads listener plug-ins and replays recorded messages or captured frames through them.
#include <sys/stat.h>

#include <filesystem>
#include <memory>

#include "CListenerFactory.h"
#include "CModuleLoader.h"
#include "CSchema.h"
#include "CommandLine.h"
#include "DecodeAttributes.h"
#include "common/COutputSink.h"
#include "common/Diagnostics.h"
#include "common/ExitStatus.h"
#include "common/StandardDescriptors.h"
#include "common/StopSignals.h"
#include "input/COpenedInput.h"
#include "output/CMessageWriter.h"
#include "output/CRecordingWriter.h"
#include "output/CTraceWriter.h"
#include "output/ListListeners.h"
#include "recording/CArrayAttributes.h"
#include "run/CReplay.h"
#include "run/CRunProgress.h"
#include "run/ListenerCall.h"
#include "run/ModulePaths.h"

namespace {

int LoadModules(const CHostOptions& options)
{
    std::vector<std::string> modules = options.m_vecModules;
    if (modules.empty()) {
        const std::string fallback = DefaultModulePath();
        std::error_code unknown;
        if (!std::filesystem::exists(fallback, unknown)) {
            ReportProblem("module " + fallback, "not found (build the cdma_listeners library or pass --module PATH)");
            return kExitModule;
        }
        modules.push_back(fallback);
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
    return std::make_unique<CMessageWriter>(sink, schema, arrays, writerOptions);
}

int Run(const CHostOptions& options, const CWriterOptions& writerOptions, COutputSink& sink, CRunProgress& progress)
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
    CReplayOptions replayOptions;
    replayOptions.m_bSkipBad = options.m_bSkipBad;
    replayOptions.m_bOneAnalysis = options.m_bOneAnalysis;
    replayOptions.m_bFlushEachMessage = options.m_bFlushEachMessage;
    replayOptions.m_bReportUnread = !options.m_bShowInput;
    replayOptions.m_vecAlsoRead = writerOptions.m_vecFields;
    replayOptions.m_decoder = options.m_decoder;
    CReplay replay(factory, schema, arrays, *writer, sink, progress, replayOptions);
    return replay.ReplayInputs(options.m_vecInputs);
}

int LoadAndRun(const CHostOptions& options)
{
    if (options.m_bCaptureOptionGiven && !options.m_bList && OnlyRecordings(options.m_vecInputs)) {
        ReportProblem("--ppp-fcs and --indication apply to captures, and every input is a recording");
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
    CRunProgress progress(options.m_bQuiet || options.m_bList);
    int status = kExitOk;
    try {
        status = Run(options, writerOptions, sink, progress);
    } catch (const CListenerFailure& failure) {
        sink.Flush();
        ReportProblem("listener", failure.what());
        return kExitListener;
    }
    if (!sink.Flush() && status == kExitOk) {
        ReportProblem("output", "cannot write: " + sink.Error());
        return kExitIo;
    }
    // A capture that ends damaged or a malformed line still gets its summary (the frames
    // before the damage stand); so does a run that skipped an input it could not read.
    if (status == kExitOk || status == kExitBadInput || (status == kExitIo && !sink.Failed()))
        progress.Finish();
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
