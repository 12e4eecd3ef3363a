// Replays inputs through the registered listeners, one analysis per input: a
// recording line by line, a capture frame by frame through the decoder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "CDataState.h"
#include "CFrameDecoder.h"
#include "capture/CaptureFrame.h"
#include "input/CLineReader.h"
#include "recording/CRecordParser.h"
#include "run/IResultWriter.h"

class CAnalysis;
class CArrayAttributes;
class CCarriedValues;
class CListenerFactory;
class COpenedInput;
class COutputSink;
class CRunProgress;
class CSchema;

struct CReplayOptions {
    bool m_bSkipBad = false; // report a malformed line and go on
    CDecoderOptions m_decoder;
};

class CReplay {
public:
    CReplay(const CListenerFactory& factory, CSchema& schema, CArrayAttributes& arrays, IResultWriter& writer,
            COutputSink& sink, CRunProgress& progress, const CReplayOptions& options);

    // Replays one input ("-" for standard input). Returns kExitOk to go on with
    // the next input, else the exit status, after reporting what went wrong.
    int ReplayInput(const std::string& path);

private:
    int ReplayRecording(COpenedInput& input, CAnalysis& analysis, CCarriedValues& carried);
    int ReplayCapture(COpenedInput& input, CAnalysis& analysis, CCarriedValues& carried);
    // Handles one line; false ends the input (`status` says why).
    bool HandleLine(std::string_view line, CAnalysis& analysis, CCarriedValues& carried, int& status);
    void HandleMessage(CDataState& state, CAnalysis& analysis, CCarriedValues& carried);
    void InitializeWithEmptyState(CAnalysis& analysis);
    // False, after reporting, once the output cannot be written.
    bool OutputWritten();
    // Frames of a link type the decoder does not read give messages without attributes:
    // counted by link type, and said at the first frame of each.
    void CountUnreadLinkType(const CCaptureFrame& frame);
    // The input's line or frame being handled, for a report.
    std::string Place() const;
    // Reports on standard error after the results so far are written out.
    void Report(std::string_view where, std::string_view what);
    void Report(std::string_view problem);
    // Reports a bad line; true when the run goes on past it.
    bool BadLine(std::string_view what);

    const CListenerFactory& m_factory;
    CSchema& m_schema;
    IResultWriter& m_writer;
    COutputSink& m_sink;
    CRunProgress& m_progress;
    CReplayOptions m_options;
    std::int32_t m_callIdAttribute;

    CLineReader m_reader;
    CRecordParser m_parser;
    CDataState m_state;      // every record of a recording, cleared between records
    CDataState m_emptyState; // for an analysis that does not begin with an initialize record
    std::vector<CListenerWrites> m_vecWrites;
    std::string m_strError;
    std::string m_strInputName;
    bool m_bCapture = false;
    std::uint64_t m_frame = 0; // of a capture: the frame being decoded, 0 before the first
    bool m_bInitialized = false;
};
