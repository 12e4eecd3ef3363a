// qelhost: loads listener plug-ins and replays recorded messages or captured frames through them.
#include <filesystem>
#include <memory>

#include "CListenerFactory.h"
#include "CModuleLoader.h"
#include "CSchema.h"
#include "CommandLine.h"
#include "common/COutputSink.h"
#include "common/Diagnostics.h"
#include "common/ExitStatus.h"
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

std::unique_ptr<IResultWriter> MakeWriter(const CHostOptions& options, COutputSink& sink, CSchema& schema,
                                          CArrayAttributes& arrays)
{
    if (options.m_bShowInput)
        return std::make_unique<CRecordingWriter>(sink, schema, arrays);
    if (options.m_bTrace)
        return std::make_unique<CTraceWriter>(sink, schema);
    return std::make_unique<CMessageWriter>(sink, schema, arrays);
}

int Run(const CHostOptions& options, COutputSink& sink, CRunProgress& progress)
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
    const std::unique_ptr<IResultWriter> writer = MakeWriter(options, sink, schema, arrays);
    CReplayOptions replayOptions;
    replayOptions.m_bSkipBad = options.m_bSkipBad;
    replayOptions.m_decoder = options.m_decoder;
    CReplay replay(factory, schema, arrays, *writer, sink, progress, replayOptions);
    for (const std::string& input : options.m_vecInputs) {
        const int status = replay.ReplayInput(input);
        if (status != kExitOk)
            return status;
    }
    return kExitOk;
}

int LoadAndRun(const CHostOptions& options)
{
    const int loaded = options.m_bShowInput ? kExitOk : LoadModules(options);
    if (loaded != kExitOk)
        return loaded;
    COutputSink sink;
    std::string error;
    if (!sink.Open(options.m_strOutput, error)) {
        ReportProblem(options.m_strOutput, "cannot open for writing: " + error);
        return kExitIo;
    }
    CRunProgress progress(options.m_bQuiet || options.m_bList);
    int status = kExitOk;
    try {
        status = Run(options, sink, progress);
    } catch (const CListenerFailure& failure) {
        sink.Flush();
        ReportProblem("listener", failure.what());
        return kExitListener;
    }
    if (!sink.Flush() && status == kExitOk) {
        ReportProblem("output", "cannot write: " + sink.Error());
        return kExitIo;
    }
    // A capture damaged after some frames still gets its summary: those frames stand.
    if (status == kExitOk || (status == kExitBadInput && progress.Counts().m_damagedCaptures != 0))
        progress.Finish();
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    CHostOptions options;
    const int parsed = ParseCommandLine(argc, argv, options);
    if (parsed >= 0)
        return parsed;
    try {
        return LoadAndRun(options);
    } catch (const std::exception& failure) {
        ReportProblem("failure", failure.what());
        return kExitFailure;
    }
}
