#include "run/CReplay.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "CCarriedValues.h"
#include "CExtraction.h"
#include "CPartitionFilter.h"
#include "CReportFeeder.h"
#include "CSchema.h"
#include "CSessionReport.h"
#include "JsonText.h"
#include "capture/CCaptureSource.h"
#include "common/COutputSink.h"
#include "common/Diagnostics.h"
#include "common/EpochTime.h"
#include "common/ExitStatus.h"
#include "common/StopSignals.h"
#include "input/COpenedInput.h"
#include "link/LinkLayer.h"
#include "run/CAnalysis.h"
#include "run/CCaptureBlock.h"
#include "run/CParsedBlock.h"
#include "run/CRunProgress.h"
#include "run/CWorkerPool.h"
#include "run/ListenerCall.h"

namespace {

// The attribute whose text ties the messages of one SIP dialogue together.
constexpr const char* kCallIdAttributeName = "ATTR_ID_SIP_CALL_ID";
constexpr const char* kStandardInputName = "<stdin>";

// The pool's threads, between the steps, for the report's jobs; none without a pool.
CRecordSpeller::FPostJob PoolJobs(CWorkerPool* pool)
{
    if (pool == nullptr)
        return {};
    return [pool](const std::function<void()>& job) { pool->Post(job); };
}

// The IDs of the attributes that GetValue2 carries as properties of a whole dialogue.
std::vector<std::int32_t> DialogueProperties(CSchema& schema)
{
    std::vector<std::int32_t> ids;
    for (const char* name : kDialoguePropertyNames)
        ids.push_back(schema.GetAttributeId(name));
    return ids;
}

TReportTime CaptureMicroseconds(const CCaptureTime& time)
{
    if (!time.m_bKnown)
        return std::nullopt;
    constexpr std::uint64_t kMicroseconds = 1000000;
    constexpr std::uint32_t kNanosecondsPerMicrosecond = 1000;
    // A damaged capture's seconds may be beyond what microseconds hold: they wrap, without
    // the undefined behaviour of a signed overflow.
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(time.m_seconds) * kMicroseconds +
                                     time.m_nanoseconds / kNanosecondsPerMicrosecond);
}

// Detaches the carried values from the data state when the analysis that owns them ends.
class CCarriedValuesBinding {
public:
    CCarriedValuesBinding(CDataState& state, const CCarriedValues& carried) : m_state(state)
    {
        m_state.SetCarriedValues(&carried);
    }
    ~CCarriedValuesBinding() { m_state.SetCarriedValues(nullptr); }
    CCarriedValuesBinding(const CCarriedValuesBinding&) = delete;
    CCarriedValuesBinding& operator=(const CCarriedValuesBinding&) = delete;

private:
    CDataState& m_state;
};

// Calls `end` when a scope ends, a listener's failure or not.
template <typename End> class CScopeEnd {
public:
    explicit CScopeEnd(End end) : m_end(std::move(end)) {}
    ~CScopeEnd() { m_end(); }
    CScopeEnd(const CScopeEnd&) = delete;
    CScopeEnd& operator=(const CScopeEnd&) = delete;

private:
    End m_end;
};

} // namespace

struct CReplay::CAnalysisRun {
    CAnalysisRun(const CListenerFactory& factory, std::int32_t callIdAttribute, const CDecoderOptions& decoder,
                 CSchema& schema)
        : m_analysis(factory),
          // Only what some listener can ask GetValue2 for is carried: the union of the
          // instances' GetValue2 sets, decliners included, since a later initialize may accept them.
          m_carried(callIdAttribute, m_analysis.GetValue2Attributes(), DialogueProperties(schema)),
          m_decoderOptions(decoder), m_schema(schema)
    {
    }

    // The analysis's decoder, made for its first capture.
    CFrameDecoder& Decoder()
    {
        if (!m_pDecoder)
            m_pDecoder = std::make_unique<CFrameDecoder>(m_decoderOptions, m_schema);
        return *m_pDecoder;
    }

    CAnalysis m_analysis;
    CCarriedValues m_carried;
    const CDecoderOptions& m_decoderOptions;
    CSchema& m_schema;
    std::unique_ptr<CFrameDecoder> m_pDecoder;
    bool m_bInitialized = false;
};

CReplay::CReplay(const CListenerFactory& factory, CSchema& schema, CArrayAttributes& arrays, IResultWriter& writer,
                 COutputSink& sink, CRunProgress& progress, const CReplayOptions& options)
    : m_factory(factory), m_schema(schema), m_writer(writer), m_sink(sink), m_progress(progress), m_options(options),
      m_callIdAttribute(schema.GetAttributeId(kCallIdAttributeName)),
      m_unread(schema, [this](std::string_view what) { Report(Place(), what); }),
      m_pPool(m_options.m_threads > 1 ? std::make_unique<CWorkerPool>(m_options.m_threads) : nullptr),
      m_pReportFeeder(m_options.m_pReport != nullptr
                          ? std::make_unique<CReportFeeder>(*m_options.m_pReport, m_options.m_bReportThread,
                                                            BlockStopSignals, PoolJobs(m_pPool.get()))
                          : nullptr),
      // With the pool, the parser leads: it gets the lines its followers leave, in input order.
      m_parser(schema, arrays, &m_reader, m_options.m_bReportUnread ? &m_unread : nullptr),
      m_pFollowers(m_pPool ? std::make_unique<CFollowers>(m_parser, arrays, m_pPool->Threads()) : nullptr),
      m_pBlocks{m_pPool ? std::make_unique<CParsedBlock>(*m_pFollowers) : nullptr,
                m_pPool ? std::make_unique<CParsedBlock>(*m_pFollowers) : nullptr},
      m_stepTask([this](std::size_t task, unsigned) {
          if (task < m_parseTasks)
              m_pParsing->ParseTask(task);
          else
              m_writer.FormatBlock(task - m_parseTasks);
      }),
      m_decodeTask([this](std::size_t task, unsigned) {
          if (task < m_readTasks)
              ReadFrames(*m_pReading);
          else if (task < m_readTasks + m_decodeTasks)
              m_pDecoding->DecodeTask(task - m_readTasks);
          else
              m_writer.FormatBlock(task - m_readTasks - m_decodeTasks);
      })
{
    if (m_options.m_pExtraction != nullptr)
        m_options.m_pExtraction->SetReport([this](std::string_view what) { Report(Place(), what); });
    if (!m_options.m_bReportUnread)
        return;
    const CAnalysis probe(m_factory);
    for (const std::int32_t id : probe.ReadAttributes())
        m_unread.MarkKnown(id);
    const CDecodeAttributeIds decoded(schema);
    for (std::size_t attribute = 0; attribute < kDecodeAttributeCount; ++attribute)
        m_unread.MarkKnown(decoded[static_cast<EDecodeAttribute>(attribute)]);
    for (const std::int32_t id : m_options.m_vecAlsoRead)
        m_unread.MarkKnown(id);
    // The host itself reads the Call-ID: GetValue2's carried values go by it.
    m_unread.MarkKnown(m_callIdAttribute);
}

CReplay::~CReplay() = default;

int CReplay::ReplayInputs(const std::vector<std::string>& paths)
{
    const int status = ReplayEach(paths);
    // However the run ended, the report has taken every message before anyone looks at it.
    if (m_pReportFeeder)
        m_pReportFeeder->Wait();
    return status;
}

int CReplay::ReplayEach(const std::vector<std::string>& paths)
{
    int failed = kExitOk;
    std::unique_ptr<CAnalysisRun> run;
    for (const std::string& path : paths) {
        if (StopRequested())
            break;
        m_strInputName = path == "-" ? kStandardInputName : path;
        if (m_options.m_pReport != nullptr) {
            m_dequeReportNames.push_back(m_strInputName);
            m_inputIndex = static_cast<std::uint32_t>(m_dequeReportNames.size() - 1);
        }
        if (paths.size() > 1) {
            m_strFileMember = ", \"file\": " + JsonString(m_strInputName);
            m_writer.SetFileMember(m_strFileMember);
        }
        int status = kExitOk;
        try {
            if (!run || !m_options.m_bOneAnalysis) {
                if (run)
                    EndAnalysis(*run);
                run = std::make_unique<CAnalysisRun>(m_factory, m_callIdAttribute, m_options.m_decoder, m_schema);
                if (m_options.m_pExtraction != nullptr)
                    m_options.m_pExtraction->BeginAnalysis();
            }
            status = ReplayInput(path, *run);
        } catch (const CListenerFailure& failure) {
            Report(Place(), failure.what());
            status = kExitListener;
        }
        m_reader.Close();
        m_writer.SetFrame(0);
        m_writer.SetTime({});
        // An input that could not be read is skipped; anything else ends the run.
        if (status == kExitIo && !m_sink.Failed())
            failed = kExitIo;
        else if (status == kExitListener)
            return status;
        else if (status != kExitOk) {
            // What was decoded before bad input or a failed output still reaches the summary.
            FinishRun(run.get());
            return status;
        }
    }
    const int ended = FinishRun(run.get());
    return ended != kExitOk ? ended : failed;
}

int CReplay::FinishRun(CAnalysisRun* run)
{
    m_progress.Counts().m_unreadNames = m_unread.Unnamed();
    if (run == nullptr)
        return kExitOk;
    try {
        EndAnalysis(*run);
    } catch (const CListenerFailure& failure) {
        Report("listener", failure.what());
        return kExitListener;
    }
    return kExitOk;
}

int CReplay::ReplayInput(const std::string& path, CAnalysisRun& run)
{
    m_bCapture = false;
    m_frame = 0;
    m_lineNumber = 0;
    COpenedInput input;
    if (!input.Open(path, m_strError)) {
        Report(m_strInputName, m_strError);
        return kExitIo;
    }
    m_bCapture = input.IsCapture();
    return m_bCapture ? ReplayCapture(input, run) : ReplayRecording(input, run);
}

void CReplay::EndAnalysis(CAnalysisRun& run)
{
    if (!run.m_bInitialized)
        InitializeWithEmptyState(run);
    m_progress.Counts().m_carriedForgotten += run.m_carried.Forgotten();
    if (run.m_pDecoder) {
        run.m_pDecoder->Finish();
        m_progress.Counts().m_decoded += run.m_pDecoder->Counters();
    }
    if (m_pReportFeeder)
        m_pReportFeeder->EndAnalysis();
}

int CReplay::ReplayRecording(COpenedInput& input, CAnalysisRun& run)
{
    input.HandTo(m_reader);
    m_lineNumber = 0;
    const CCarriedValuesBinding binding(m_state, run.m_carried);
    if (m_pPool)
        return ReplayRecordingInBlocks(run);
    int status = kExitOk;
    bool goOn = true;
    while (goOn && !StopRequested()) {
        std::string_view line;
        const CLineReader::EResult result = m_reader.Next(line, m_strError);
        m_lineNumber = m_reader.LineNumber();
        goOn = result == CLineReader::EResult::kLine ? HandleLine(line, run, status) : HandleNoLine(result, status);
    }
    return status;
}

int CReplay::ReplayRecordingInBlocks(CAnalysisRun& run)
{
    // The pool's threads must be done with the blocks before anything else of the run goes on
    // or goes away, a listener's failure or not.
    const CScopeEnd stepEnd([this] { m_pPool->Wait(); });
    // The lines of a block are formatted on the pool while the listeners take the next; what is
    // held when the input ends, or a listener fails, is written out before anything else is said.
    m_bHoldingLines = m_writer.HoldLines(m_pPool->Threads());
    const CScopeEnd holdingEnd([this] { EndHolding(); });
    CParsedBlock* next = m_pBlocks[0].get();
    CParsedBlock* current = m_pBlocks[1].get();
    int status = kExitOk;
    bool goOn = true;
    bool read = ReadBlock(*next, true);
    while (goOn && read && !StopRequested()) {
        EndStep();
        std::swap(next, current);
        // The next block is read and parsed while the listeners take this one, but only as far
        // as the input has lines: on a live input, each line is handled once it has come.
        const bool ended = current->EndResult() == CLineReader::EResult::kEnd ||
                           current->EndResult() == CLineReader::EResult::kReadError;
        read = !ended && !current->HoldsReader() && ReadBlock(*next, false);
        if (!read)
            StartStep(nullptr);
        goOn = HandleBlock(*current, run, status);
        if (!read && !ended && goOn) {
            // The input would wait: with -l, the lines so far go out first; what the report has of
            // it so far is due now.
            if (m_options.m_bFlushEachMessage)
                WriteHeldLines();
            EndStep();
            if (m_pReportFeeder)
                m_pReportFeeder->HandOn();
            read = ReadBlock(*next, true);
        }
    }
    return status;
}

void CReplay::StartStep(CParsedBlock* block)
{
    m_pParsing = block;
    m_parseTasks = block != nullptr ? block->Begin() : 0;
    m_formatTasks = m_bHoldingLines ? m_writer.EndBlock() : 0;
    if (m_parseTasks + m_formatTasks != 0)
        m_pPool->Start(m_parseTasks + m_formatTasks, m_stepTask);
}

void CReplay::EndStep()
{
    m_pPool->Wait();
    if (m_formatTasks != 0) {
        m_writer.WriteBlock();
        // -l: each block's lines are written out as soon as they are formatted.
        if (m_options.m_bFlushEachMessage)
            m_sink.Flush();
    }
    m_formatTasks = 0;
}

void CReplay::WriteHeldLines()
{
    if (!m_bHoldingLines)
        return;
    EndStep();
    StartStep(nullptr);
    EndStep();
}

void CReplay::EndHolding()
{
    WriteHeldLines();
    m_bHoldingLines = false;
    m_writer.HoldLines(0);
}

bool CReplay::ReadBlock(CParsedBlock& block, bool mayWait)
{
    block.Clear();
    if (!mayWait && !m_reader.HasLineAhead() && m_reader.WouldWait())
        return false;
    std::string_view line;
    CLineReader::EResult result = m_reader.Next(line, m_strError);
    while (result == CLineReader::EResult::kLine) {
        block.Add(line, m_reader.LineNumber());
        // A block ends where the input would wait, not where the reader's buffer does: blocks
        // of even size keep the parsing threads and the listeners' in step.
        if (block.Full() || block.HoldsReader() || (!m_reader.HasLineAhead() && m_reader.WouldWait()))
            break;
        result = m_reader.Next(line, m_strError);
    }
    if (result != CLineReader::EResult::kLine)
        block.End(result, m_reader.LineNumber(), m_strError);
    StartStep(&block);
    return true;
}

bool CReplay::HandleBlock(CParsedBlock& block, CAnalysisRun& run, int& status)
{
    for (std::size_t index = 0; index < block.Size(); ++index) {
        if (StopRequested())
            return false;
        const CParsedBlock::CLine& line = block[index];
        m_lineNumber = line.m_number;
        bool goOn = false;
        if (line.m_bParsed) {
            block.MoveValues(line, m_state);
            goOn = HandleRecord(line.m_kind, m_state, line.m_time, run, status);
        } else {
            // The leading parser adds to what the followers read: the next block's parsing ends first.
            m_pPool->Wait();
            goOn = HandleLine(block.Text(line), run, status);
        }
        if (!goOn)
            return false;
    }
    if (block.EndResult() == CLineReader::EResult::kLine)
        return true;
    m_lineNumber = block.EndNumber();
    m_strError = block.EndError();
    return HandleNoLine(block.EndResult(), status);
}

bool CReplay::HandleNoLine(CLineReader::EResult result, int& status)
{
    switch (result) {
    case CLineReader::EResult::kTooLong:
        if (BadLine("line of " + std::to_string(CLineReader::kMaxLineBytes >> 20) + " MiB or more"))
            return true;
        status = kExitBadInput;
        return false;
    case CLineReader::EResult::kReadError:
        Report(m_strInputName, "cannot read: " + m_strError);
        status = kExitIo;
        return false;
    case CLineReader::EResult::kLine:
    case CLineReader::EResult::kEnd:
        break;
    }
    return false;
}

int CReplay::ReplayCapture(COpenedInput& input, CAnalysisRun& run)
{
    // Frames are decoded in blocks where nothing needs them one by one: not from an input that may
    // wait for more (a block would hold up the frames before it), nor for -l, a selection or a part.
    const bool inBlocks = m_pPool && input.IsRegularFile() && !m_options.m_bFlushEachMessage &&
                          m_options.m_pExtraction == nullptr && m_options.m_decoder.m_pOuterFilter == nullptr;
    CCaptureSource source;
    if (!source.Open(input.TakeInput(), m_strInputName)) {
        if (StopRequested())
            return kExitOk;
        Report(source.Error());
        return kExitBadInput;
    }
    CFrameDecoder& decoder = run.Decoder();
    const CCarriedValuesBinding binding(decoder.State(), run.m_carried);
    // A capture holds no initialize record.
    if (!run.m_bInitialized)
        InitializeWithEmptyState(run);
    // The analysis's decoder may have read captures before this one.
    const CDecodeCounters before = decoder.Counters();
    int status = kExitOk;
    if (inBlocks) {
        status = ReplayCaptureInBlocks(source, run, before.m_frames);
    } else {
        CCaptureFrame frame;
        while (status == kExitOk && !StopRequested() && source.Next(frame))
            status = HandleFrame(frame, run, before.m_frames, nullptr, 0);
    }
    ++m_progress.Counts().m_captures;
    NoteMissingFcs(before, decoder.Counters());
    if (status == kExitOk && source.Failed() && !StopRequested()) {
        // The frames before the damage stand, and the summary still counts them; a read a
        // stop signal interrupted is no damage.
        Report(source.Error());
        ++m_progress.Counts().m_damagedCaptures;
        status = kExitBadInput;
    }
    return status;
}

int CReplay::ReplayCaptureInBlocks(CCaptureSource& source, CAnalysisRun& run, std::uint64_t inputStart)
{
    if (!m_pAheadDecoders) {
        m_pAheadDecoders = std::make_unique<CAheadDecoders>(m_options.m_decoder, m_schema, m_pPool->Threads());
        // The report's thread takes each adopted message's stores as its decoding thread copied them.
        if (m_pReportFeeder)
            m_pAheadDecoders->m_pCopyMarks =
                m_pReportFeeder->MarksOfDecoderRows(m_pAheadDecoders->m_vecDecoders.front()->AttributeIds());
        for (std::unique_ptr<CCaptureBlock>& block : m_pCaptureBlocks)
            block = std::make_unique<CCaptureBlock>(*m_pAheadDecoders);
    }
    // The pool's threads must be done with the blocks and the source before anything else of the
    // run goes on or goes away, a listener's failure or not.
    const CScopeEnd stepEnd([this] { m_pPool->Wait(); });
    // The lines of a block are formatted on the pool too, while the listeners take the next.
    m_bHoldingLines = m_writer.HoldLines(m_pPool->Threads());
    const CScopeEnd holdingEnd([this] { EndHolding(); });
    m_pSource = &source;
    CCaptureBlock* handled = m_pCaptureBlocks[0].get();
    CCaptureBlock* decoded = m_pCaptureBlocks[1].get();
    CCaptureBlock* read = m_pCaptureBlocks[2].get();
    // Each step reads a block and decodes the one read before it, while the listeners take the
    // one decoded before that.
    m_bSourceMore = true;
    ReadFrames(*decoded);
    StartCaptureStep(decoded, read);
    int status = kExitOk;
    while (status == kExitOk && !StopRequested()) {
        EndStep();
        std::swap(handled, decoded);
        std::swap(decoded, read);
        if (handled->Size() == 0)
            break;
        StartCaptureStep(decoded, read);
        for (std::size_t index = 0; index < handled->Size() && status == kExitOk && !StopRequested(); ++index)
            status = HandleFrame(handled->Frame(index), run, inputStart, handled, index);
    }
    return status;
}

void CReplay::StartCaptureStep(CCaptureBlock* decode, CCaptureBlock* read)
{
    m_pDecoding = decode;
    m_pReading = read;
    m_pReading->Clear();
    m_readTasks = m_bSourceMore ? 1 : 0;
    m_decodeTasks = m_pDecoding->Begin();
    m_formatTasks = m_bHoldingLines ? m_writer.EndBlock() : 0;
    const std::size_t tasks = m_readTasks + m_decodeTasks + m_formatTasks;
    if (tasks != 0)
        m_pPool->Start(tasks, m_decodeTask);
}

void CReplay::ReadFrames(CCaptureBlock& block)
{
    block.Clear();
    CCaptureFrame frame;
    while (!block.Full() && !StopRequested() && (m_bSourceMore = m_pSource->Next(frame)))
        block.Add(frame);
}

int CReplay::HandleFrame(const CCaptureFrame& frame, CAnalysisRun& run, std::uint64_t inputStart, CCaptureBlock* block,
                         std::size_t index)
{
    CFrameDecoder& decoder = *run.m_pDecoder;
    m_frame = frame.m_number;
    if (decoder.Skips(frame)) {
        PassTime(run, CaptureMicroseconds(frame.m_time));
        return kExitOk;
    }
    m_writer.SetFrame(m_frame);
    m_writer.SetTime(block != nullptr ? block->TimeText(index) : m_timeText.Write(frame.m_time));
    CountUnreadLinkType(frame);
    m_inFrame = 0;
    const TReportTime time = CaptureMicroseconds(frame.m_time);
    m_pFrame = &frame;
    if (m_options.m_pExtraction != nullptr)
        m_options.m_pExtraction->OnFrame(decoder.Counters().m_frames + 1, frame);
    const auto handle = [&](CDataState& state) {
        const CSourceFrames& sources = decoder.MessageFrames();
        m_writer.SetSourceFrames(sources.Data(), sources.Size(), inputStart);
        m_pMessageFrames = &sources;
        HandleMessage(state, run, time);
    };
    if (block == nullptr || !block->Adopt(index, decoder, handle))
        decoder.Decode(frame, handle);
    m_pFrame = nullptr;
    m_pMessageFrames = nullptr;
    return OutputWritten() ? kExitOk : kExitIo;
}

bool CReplay::HandleLine(std::string_view line, CAnalysisRun& run, int& status)
{
    ERecordKind kind = ERecordKind::kNone;
    if (!m_parser.Parse(line, m_state, kind, m_strError)) {
        if (BadLine(m_strError))
            return true;
        status = kExitBadInput;
        return false;
    }
    return HandleRecord(kind, m_state, m_parser.Time(), run, status);
}

bool CReplay::HandleRecord(ERecordKind kind, CDataState& state, std::string_view time, CAnalysisRun& run, int& status)
{
    if (kind == ERecordKind::kNone)
        return true;
    // An analysis that does not begin with an initialize record begins with an empty one.
    if (!run.m_bInitialized && kind != ERecordKind::kInitialize)
        InitializeWithEmptyState(run);
    run.m_bInitialized = true;
    switch (kind) {
    case ERecordKind::kMessage:
        m_recordTime = time;
        m_writer.SetTime(time);
        m_inFrame = 0;
        HandleMessage(state, run, EpochMicroseconds(time));
        break;
    case ERecordKind::kInitialize:
        run.m_carried.Clear();
        m_writer.WriteInitialize(state);
        run.m_analysis.Initialize(state);
        break;
    case ERecordKind::kReset:
        run.m_carried.Clear();
        m_writer.WriteReset();
        run.m_analysis.Reset();
        break;
    case ERecordKind::kNone:
        break;
    }
    if (OutputWritten())
        return true;
    status = kExitIo;
    return false;
}

void CReplay::PassTime(CAnalysisRun& run, const TReportTime& time)
{
    if (!time)
        return;
    run.m_carried.SetTime(*time, m_options.m_carriedIdleMicroseconds);
    // With a selection the report sees only the picked messages, whose times alone move it.
    if (m_pReportFeeder && m_options.m_pExtraction == nullptr)
        m_pReportFeeder->PassTime(time);
}

void CReplay::HandleMessage(CDataState& state, CAnalysisRun& run, const TReportTime& time)
{
    CRunCounts& counts = m_progress.Counts();
    if (m_options.m_pPartition != nullptr && !m_bCapture && !m_options.m_pPartition->KeepsMessage(state)) {
        ++counts.m_messagesLeft;
        PassTime(run, time);
        return;
    }
    ++counts.m_messages;
    // A message's number counts those left to other parts, so that it is the one a whole run gives.
    const std::uint64_t number = counts.m_messages + counts.m_messagesLeft;
    if (time)
        run.m_carried.SetTime(*time, m_options.m_carriedIdleMicroseconds);
    run.m_carried.SelectFor(state);
    run.m_analysis.HandleMessage(state, m_vecWrites);
    counts.m_writes += state.WriteLog().size();
    // The selection, when given, keeps a message out of the lines and the report alike; a first pass
    // shows the report every message, for it learns how each call ends.
    const bool picked = m_options.m_pExtraction == nullptr || Picked(state);
    if (picked || m_options.m_bFirstPass) {
        m_writer.WriteMessage(number, state, m_vecWrites);
        if (m_pReportFeeder) {
            const std::uint64_t frame = m_bCapture ? m_frame : m_lineNumber;
            m_pReportFeeder->OnMessage(
                state, CMessagePlace{time, m_inputIndex, &m_dequeReportNames.back(), frame, m_inFrame, number},
                m_bCapture && run.m_pDecoder ? run.m_pDecoder->AdoptedCopy() : CCopyAhead());
            ++m_inFrame;
        }
    }
    run.m_carried.KeepFrom(state);
    if (m_options.m_bFlushEachMessage) {
        // Lines held are written out a block at a time.
        if (!m_bHoldingLines)
            m_sink.Flush();
        if (m_pReportFeeder)
            m_pReportFeeder->HandOn();
    }
    m_progress.Tick();
}

bool CReplay::Picked(const CDataState& state)
{
    CExtraction& extraction = *m_options.m_pExtraction;
    const std::uint64_t number = m_progress.Counts().m_messages;
    if (m_pFrame != nullptr && m_pMessageFrames != nullptr)
        return extraction.OnCaptureMessage(state, number, *m_pMessageFrames, m_pFrame->m_time);
    return extraction.OnRecordMessage(state, number, m_recordTime);
}

void CReplay::InitializeWithEmptyState(CAnalysisRun& run)
{
    m_emptyState.Clear();
    run.m_analysis.Initialize(m_emptyState);
    run.m_bInitialized = true;
}

bool CReplay::OutputWritten()
{
    if (!m_sink.Failed())
        return true;
    Report("output", "cannot write: " + m_sink.Error());
    return false;
}

void CReplay::NoteMissingFcs(const CDecodeCounters& before, const CDecodeCounters& after)
{
    const std::uint64_t bad = after.Count(EDecodeOutcome::kPppBadFcs) - before.Count(EDecodeOutcome::kPppBadFcs);
    const std::uint64_t checked = after.m_pppFcsChecked - before.m_pppFcsChecked;
    if (bad * 2 > checked)
        m_progress.Counts().m_vecNoFcsCaptures.push_back(CNoFcsCapture{m_strInputName, bad, checked});
}

void CReplay::CountUnreadLinkType(const CCaptureFrame& frame)
{
    if (std::find(std::begin(kSupportedLinkTypes), std::end(kSupportedLinkTypes), frame.m_linkType) !=
        std::end(kSupportedLinkTypes))
        return;
    ++m_progress.Counts().m_unreadLinkTypes[frame.m_linkType];
    if (frame.m_bNewLinkType)
        Report(Place(), "link type " + std::to_string(frame.m_linkType) +
                            " is not one the decoder reads: its frames give messages without attributes");
}

std::string CReplay::Place() const
{
    if (!m_bCapture)
        return LinePlace(m_strInputName, m_lineNumber);
    return m_frame != 0 ? FramePlace(m_strInputName, m_frame) : m_strInputName;
}

void CReplay::Report(std::string_view where, std::string_view what)
{
    if (m_options.m_bFirstPass)
        return;
    WriteHeldLines();
    m_sink.Flush();
    ReportProblem(where, what);
}

void CReplay::Report(std::string_view problem)
{
    if (m_options.m_bFirstPass)
        return;
    WriteHeldLines();
    m_sink.Flush();
    ReportProblem(problem);
}

bool CReplay::BadLine(std::string_view what)
{
    Report(LinePlace(m_strInputName, m_lineNumber), what);
    if (!m_options.m_bSkipBad)
        return false;
    ++m_progress.Counts().m_skipped;
    return true;
}
