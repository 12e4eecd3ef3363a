// Replays inputs through the registered listeners: a recording line by line, a
// capture frame by frame through the decoder. Each input is its own analysis, or
// all of them one analysis in the order given.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CDataState.h"
#include "CFrameDecoder.h"
#include "ReportMessage.h"
#include "ReportSettings.h"
#include "capture/CaptureFrame.h"
#include "input/CLineReader.h"
#include "recording/CRecordParser.h"
#include "run/CUnreadNames.h"
#include "run/IResultWriter.h"

class CArrayAttributes;
class CPartitionFilter;
class CExtraction;
class CParsedBlock;
class CCaptureBlock;
class CCaptureSource;
struct CAheadDecoders;
struct CFollowers;
class CWorkerPool;
class CSessionReport;
class CReportFeeder;
class CListenerFactory;
class COpenedInput;
class COutputSink;
class CRunProgress;
class CSchema;

struct CReplayOptions {
    bool m_bSkipBad = false;                 // report a malformed line and go on
    bool m_bOneAnalysis = false;             // every input one analysis: listeners and decoder kept across inputs
    bool m_bFlushEachMessage = false;        // write out each message's lines before reading on
    bool m_bReportUnread = false;            // name recording attributes no listener reads
    std::vector<std::int32_t> m_vecAlsoRead; // attributes shown on request, not unread though no listener reads them
    CDecoderOptions m_decoder;
    CSessionReport* m_pReport = nullptr; // fed every message after the listeners, when given
    // The report runs on a thread of its own, fed copies of the messages in blocks (CReportFeeder);
    // not for a report something attaches to on the listeners' thread.
    bool m_bReportThread = false;
    // Capture time after which an idle dialogue's carried values may be forgotten (CCarriedValues).
    std::int64_t m_carriedIdleMicroseconds = kDefaultIdleSeconds * kMicrosecondsPerSecond;
    CExtraction* m_pExtraction = nullptr; // the selection of messages and their frames; null: every message
    // A first pass of a selection that reads the inputs twice: the report sees every message, and
    // nothing is said on standard error (the second pass says it).
    bool m_bFirstPass = false;
    // --partition: a recording's messages of other parts are skipped by it (a capture's frames by the
    // decoder's outer filter, m_decoder.m_pOuterFilter); null: every message.
    const CPartitionFilter* m_pPartition = nullptr;
    // Threads that parse a recording's lines, in blocks, ahead of the listeners, which take
    // them in input order on one thread; 1 reads line by line. A capture file's frames are
    // decoded in blocks alike (CCaptureBlock).
    unsigned m_threads = 1;
};

class CReplay {
public:
    CReplay(const CListenerFactory& factory, CSchema& schema, CArrayAttributes& arrays, IResultWriter& writer,
            COutputSink& sink, CRunProgress& progress, const CReplayOptions& options);
    ~CReplay();
    CReplay(const CReplay&) = delete;
    CReplay& operator=(const CReplay&) = delete;

    // Replays the inputs ("-" for standard input) in order. An input that cannot be
    // opened or read is reported and the rest are read; the exit status then says so.
    // A malformed input, a listener's failure or an output that cannot be written
    // ends the run. Returns the exit status, after reporting what went wrong.
    int ReplayInputs(const std::vector<std::string>& paths);

private:
    int ReplayEach(const std::vector<std::string>& paths);
    struct CAnalysisRun; // the listeners, carried values and decoder of one analysis

    // Replays one input; kExitOk to go on.
    int ReplayInput(const std::string& path, CAnalysisRun& run);
    int ReplayRecording(COpenedInput& input, CAnalysisRun& run);
    // A recording read in blocks of lines, parsed on the pool's threads.
    int ReplayRecordingInBlocks(CAnalysisRun& run);
    // Reads the next block and begins parsing it; false, having read nothing, when `mayWait`
    // is not and the input has nothing yet.
    bool ReadBlock(CParsedBlock& block, bool mayWait);
    // Begins a step of the pool: parsing `block`, when given, and formatting the lines held so
    // far, when the writer holds them. The step before it must have ended.
    void StartStep(CParsedBlock* block);
    // Ends the step in flight, if any: its lines parsed, and the lines it formatted written out.
    void EndStep();
    // Writes out every line held so far, in order: before anything else reaches the output or
    // standard error, and once the input is done.
    void WriteHeldLines();
    // Ends holding lines, having written them out, when a recording read in blocks ends.
    void EndHolding();
    // Handles a parsed block's lines in order, then what ended it; false ends the input.
    bool HandleBlock(CParsedBlock& block, CAnalysisRun& run, int& status);
    // What the reader gave instead of a line; false ends the input (`status` says why).
    bool HandleNoLine(CLineReader::EResult result, int& status);
    int ReplayCapture(COpenedInput& input, CAnalysisRun& run);
    // A capture read in blocks of frames, decoded on the pool's threads; `inputStart`: the
    // analysis's frames before this input.
    int ReplayCaptureInBlocks(CCaptureSource& source, CAnalysisRun& run, std::uint64_t inputStart);
    // Begins a step of the pool that decodes `decode`, read in the step before, reads the next
    // block into `read` while the source has more, and formats the lines held so far.
    void StartCaptureStep(CCaptureBlock* decode, CCaptureBlock* read);
    // Reads the next block of frames from m_pSource (on any one thread at a time).
    void ReadFrames(CCaptureBlock& block);
    // Hands on one frame's messages: those `block` decoded for it (at `index`) when the decoder can
    // adopt them, else those it decodes. Returns kExitOk to go on.
    int HandleFrame(const CCaptureFrame& frame, CAnalysisRun& run, std::uint64_t inputStart, CCaptureBlock* block,
                    std::size_t index);
    // Ends an analysis: one that read no record is still initialised; the decoder's counts go to the summary.
    void EndAnalysis(CAnalysisRun& run);
    // Ends the run's analysis, if any, so that its decoder's counts reach the summary.
    int FinishRun(CAnalysisRun* run);
    // Handles one line; false ends the input (`status` says why).
    bool HandleLine(std::string_view line, CAnalysisRun& run, int& status);
    // Handles one parsed record of the kind given, its message's time text in `time`.
    bool HandleRecord(ERecordKind kind, CDataState& state, std::string_view time, CAnalysisRun& run, int& status);
    void HandleMessage(CDataState& state, CAnalysisRun& run, const TReportTime& time);
    // A message or frame left to another part still moves the analysis's clock, as it would in one run.
    void PassTime(CAnalysisRun& run, const TReportTime& time);
    // Whether the selection keeps the message just handled.
    bool Picked(const CDataState& state);
    void InitializeWithEmptyState(CAnalysisRun& run);
    // False, after reporting, once the output cannot be written.
    bool OutputWritten();
    // An FCS the capture does not carry makes nearly every frame fail its check: such a
    // capture, judged by its own frames, is named in the summary with the option that reads it.
    void NoteMissingFcs(const CDecodeCounters& before, const CDecodeCounters& after);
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

    CUnreadNames m_unread;
    CLineReader m_reader;
    std::unique_ptr<CWorkerPool> m_pPool;           // with more than one thread
    std::unique_ptr<CReportFeeder> m_pReportFeeder; // with the report
    CRecordParser m_parser;
    std::unique_ptr<CFollowers> m_pFollowers;                // with the pool
    std::unique_ptr<CParsedBlock> m_pBlocks[2];              // with the pool: one handled while the other is parsed
    std::function<void(std::size_t, unsigned)> m_stepTask;   // a task of the pool's step
    CParsedBlock* m_pParsing = nullptr;                      // the block the step parses, if any
    std::unique_ptr<CAheadDecoders> m_pAheadDecoders;        // with the pool, once a capture is read in blocks
    std::unique_ptr<CCaptureBlock> m_pCaptureBlocks[3];      // one handled, one decoded, one read
    std::function<void(std::size_t, unsigned)> m_decodeTask; // a task of the step that reads or decodes a block
    CCaptureBlock* m_pDecoding = nullptr;                    // the block the step decodes
    CCaptureBlock* m_pReading = nullptr;                     // the block the step reads, with m_readTasks
    std::size_t m_readTasks = 0;                             // 1 while the source has more, else 0
    std::size_t m_decodeTasks = 0;                           // then those that decode; then those that format
    CCaptureSource* m_pSource = nullptr;                     // the capture read in blocks
    bool m_bSourceMore = false;                              // whether it may have frames left
    std::size_t m_parseTasks = 0;                            // the step's tasks that parse; then those that format
    std::size_t m_formatTasks = 0;                           // of lines formatted and not yet written out
    bool m_bHoldingLines = false;                            // the writer holds lines, formatted by the pool
    std::uint64_t m_lineNumber = 0;                          // of a recording: the line being handled
    std::string_view m_recordTime;                           // of the message being handled, in its line
    CDataState m_state;                                      // every record of a recording, cleared between records
    CDataState m_emptyState; // for an analysis that does not begin with an initialize record
    std::vector<CListenerWrites> m_vecWrites;
    std::string m_strError;
    std::string m_strInputName;
    std::deque<std::string> m_dequeReportNames; // the inputs' names, as the report's records keep them
    std::uint32_t m_inputIndex = 0;
    std::uint32_t m_inFrame = 0; // messages of the current frame handed on so far
    std::string m_strFileMember; // `, "file": NAME` of the input, when lines name their file
    bool m_bCapture = false;
    std::uint64_t m_frame = 0;                       // of a capture: the frame being decoded, 0 before the first
    CEpochTextWriter m_timeText;                     // of the frame's time
    const CCaptureFrame* m_pFrame = nullptr;         // of a capture: the frame being decoded
    const CSourceFrames* m_pMessageFrames = nullptr; // the frames the message being handled came from
};
