#include "run/CReplay.h"

#include <algorithm>
#include <iterator>

#include "CCarriedValues.h"
#include "CSchema.h"
#include "capture/CCaptureSource.h"
#include "common/COutputSink.h"
#include "common/Diagnostics.h"
#include "common/ExitStatus.h"
#include "input/COpenedInput.h"
#include "link/LinkLayer.h"
#include "run/CAnalysis.h"
#include "run/CRunProgress.h"
#include "run/ListenerCall.h"

namespace {

// The attribute whose text ties the messages of one SIP dialogue together.
constexpr const char* kCallIdAttributeName = "ATTR_ID_SIP_CALL_ID";
constexpr const char* kStandardInputName = "<stdin>";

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

} // namespace

CReplay::CReplay(const CListenerFactory& factory, CSchema& schema, CArrayAttributes& arrays, IResultWriter& writer,
                 COutputSink& sink, CRunProgress& progress, const CReplayOptions& options)
    : m_factory(factory), m_schema(schema), m_writer(writer), m_sink(sink), m_progress(progress), m_options(options),
      m_callIdAttribute(schema.GetAttributeId(kCallIdAttributeName)), m_parser(schema, arrays, &m_reader)
{
}

int CReplay::ReplayInput(const std::string& path)
{
    m_strInputName = path == "-" ? kStandardInputName : path;
    m_bCapture = false;
    m_frame = 0;
    COpenedInput input;
    if (!input.Open(path, m_strError)) {
        Report(m_strInputName, m_strError);
        return kExitIo;
    }
    m_bCapture = input.IsCapture();
    int status = kExitOk;
    try {
        CAnalysis analysis(m_factory);
        // Only what some listener can ask GetValue2 for is carried: the union of the
        // instances' GetValue2 sets, decliners included, since a later initialize may accept them.
        CCarriedValues carried(m_callIdAttribute, analysis.GetValue2Attributes());
        status = m_bCapture ? ReplayCapture(input, analysis, carried) : ReplayRecording(input, analysis, carried);
    } catch (const CListenerFailure& failure) {
        Report(Place(), failure.what());
        status = kExitListener;
    }
    m_reader.Close();
    m_writer.SetFrame(0);
    return status;
}

int CReplay::ReplayRecording(COpenedInput& input, CAnalysis& analysis, CCarriedValues& carried)
{
    input.HandTo(m_reader);
    const CCarriedValuesBinding binding(m_state, carried);
    m_bInitialized = false;
    int status = kExitOk;
    bool goOn = true;
    while (goOn) {
        std::string_view line;
        switch (m_reader.Next(line, m_strError)) {
        case CLineReader::EResult::kLine:
            goOn = HandleLine(line, analysis, carried, status);
            break;
        case CLineReader::EResult::kTooLong:
            goOn = BadLine("line of " + std::to_string(CLineReader::kMaxLineBytes >> 20) + " MiB or more");
            if (!goOn)
                status = kExitBadInput;
            break;
        case CLineReader::EResult::kReadError:
            Report(m_strInputName, "cannot read: " + m_strError);
            status = kExitIo;
            goOn = false;
            break;
        case CLineReader::EResult::kEnd:
            goOn = false;
            break;
        }
    }
    if (status == kExitOk && !m_bInitialized)
        InitializeWithEmptyState(analysis);
    return status;
}

int CReplay::ReplayCapture(COpenedInput& input, CAnalysis& analysis, CCarriedValues& carried)
{
    std::FILE* stream = input.TakeStream(m_strError);
    if (stream == nullptr) {
        Report(m_strInputName, "cannot read: " + m_strError);
        return kExitIo;
    }
    CCaptureSource source;
    if (!source.Open(stream, m_strInputName)) {
        Report(source.Error());
        return kExitBadInput;
    }
    CFrameDecoder decoder(m_options.m_decoder, m_schema);
    const CCarriedValuesBinding binding(decoder.State(), carried);
    // A capture holds no initialize record.
    InitializeWithEmptyState(analysis);
    int status = kExitOk;
    CCaptureFrame frame;
    while (status == kExitOk && source.Next(frame)) {
        m_frame = frame.m_number;
        m_writer.SetFrame(m_frame);
        CountUnreadLinkType(frame);
        decoder.Decode(frame, [&](CDataState& state) { HandleMessage(state, analysis, carried); });
        if (!OutputWritten())
            status = kExitIo;
    }
    decoder.Finish();
    CRunCounts& counts = m_progress.Counts();
    ++counts.m_captures;
    counts.m_decoded += decoder.Counters();
    if (status == kExitOk && source.Failed()) {
        // The frames before the damage stand: the summary still counts them.
        Report(source.Error());
        ++counts.m_damagedCaptures;
        status = kExitBadInput;
    }
    return status;
}

bool CReplay::HandleLine(std::string_view line, CAnalysis& analysis, CCarriedValues& carried, int& status)
{
    ERecordKind kind = ERecordKind::kNone;
    if (!m_parser.Parse(line, m_state, kind, m_strError)) {
        if (BadLine(m_strError))
            return true;
        status = kExitBadInput;
        return false;
    }
    if (kind == ERecordKind::kNone)
        return true;
    // An analysis that does not begin with an initialize record begins with an empty one.
    if (!m_bInitialized && kind != ERecordKind::kInitialize)
        InitializeWithEmptyState(analysis);
    m_bInitialized = true;
    switch (kind) {
    case ERecordKind::kMessage:
        HandleMessage(m_state, analysis, carried);
        break;
    case ERecordKind::kInitialize:
        carried.Clear();
        m_writer.WriteInitialize(m_state);
        analysis.Initialize(m_state);
        break;
    case ERecordKind::kReset:
        carried.Clear();
        m_writer.WriteReset();
        analysis.Reset();
        break;
    case ERecordKind::kNone:
        break;
    }
    if (OutputWritten())
        return true;
    status = kExitIo;
    return false;
}

void CReplay::HandleMessage(CDataState& state, CAnalysis& analysis, CCarriedValues& carried)
{
    CRunCounts& counts = m_progress.Counts();
    ++counts.m_messages;
    carried.SelectFor(state);
    analysis.HandleMessage(state, m_vecWrites);
    counts.m_writes += state.WriteLog().size();
    m_writer.WriteMessage(counts.m_messages, state, m_vecWrites);
    carried.KeepFrom(state);
    m_progress.Tick();
}

void CReplay::InitializeWithEmptyState(CAnalysis& analysis)
{
    m_emptyState.Clear();
    analysis.Initialize(m_emptyState);
}

bool CReplay::OutputWritten()
{
    if (!m_sink.Failed())
        return true;
    Report("output", "cannot write: " + m_sink.Error());
    return false;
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
        return LinePlace(m_strInputName, m_reader.LineNumber());
    return m_frame != 0 ? FramePlace(m_strInputName, m_frame) : m_strInputName;
}

void CReplay::Report(std::string_view where, std::string_view what)
{
    m_sink.Flush();
    ReportProblem(where, what);
}

void CReplay::Report(std::string_view problem)
{
    m_sink.Flush();
    ReportProblem(problem);
}

bool CReplay::BadLine(std::string_view what)
{
    Report(LinePlace(m_strInputName, m_reader.LineNumber()), what);
    if (!m_options.m_bSkipBad)
        return false;
    ++m_progress.Counts().m_skipped;
    return true;
}
