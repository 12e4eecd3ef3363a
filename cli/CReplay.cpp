/*
 * Reads an input line by line and drives one analysis with its records, keeping the values that
 * later messages of a dialogue may ask for. ReplayInput owns the analysis and the carried values;
 * HandleLine parses each line into the shared state and sends it on by kind; HandleMessage runs
 * the listeners and writes the result. Every analysis is initialized once before its first message
 * or reset, with an empty state if the input gives none. A failing listener ends the input by an
 * exception, the other problems by a status.
 */
#include "CReplay.h"

#include "CAnalysis.h"
#include "CCarriedValues.h"
#include "COutputSink.h"
#include "CRunProgress.h"
#include "CSchema.h"
#include "Diagnostics.h"
#include "ExitStatus.h"
#include "ListenerCall.h"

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
                 COutputSink& sink, CRunProgress& progress, bool skipBad)
    : m_factory(factory), m_writer(writer), m_sink(sink), m_progress(progress), m_bSkipBad(skipBad),
      m_callIdAttribute(schema.GetAttributeId(kCallIdAttributeName)), m_parser(schema, arrays, &m_reader)
{
}

int CReplay::ReplayInput(const std::string& path)
{
    m_strInputName = path == "-" ? kStandardInputName : path;
    if (!m_reader.Open(path, m_strError)) {
        Report(m_strInputName, "cannot open: " + m_strError);
        return kExitIo;
    }
    int status = kExitOk;
    try {
        CAnalysis analysis(m_factory);
        // Only what some listener can ask GetValue2 for is carried: the union of the
        // instances' GetValue2 sets, decliners included, since a later initialize may accept them.
        CCarriedValues carried(m_callIdAttribute, analysis.GetValue2Attributes());
        // Declared after the carried values, so it is destroyed before them, also when a listener
        // throws. The state outlives this input and would otherwise keep a pointer to values that
        // are gone.
        const CCarriedValuesBinding binding(m_state, carried);
        m_bInitialized = false;
        bool goOn = true;
        while (goOn) {
            std::string_view line;
            switch (m_reader.Next(line, m_strError)) {
            case CLineReader::EResult::kLine:
                goOn = HandleLine(line, analysis, carried, status);
                break;
            case CLineReader::EResult::kTooLong:
                // The limit is shown in MiB: the shift by 20 divides the bytes by 1048576.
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
        // An input without any record, empty or all comments, still has its listeners initialized
        // once.
        if (status == kExitOk && !m_bInitialized)
            InitializeWithEmptyState(analysis);
    } catch (const CListenerFailure& failure) {
        Report(LinePlace(m_strInputName, m_reader.LineNumber()), failure.what());
        status = kExitListener;
    }
    m_reader.Close();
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
    // An initialize record that comes first serves as the start itself. Any other first record
    // gets an empty initialize before it; a first reset thus gives an initialize and then a reset.
    if (!m_bInitialized) {
        m_bInitialized = true;
        if (kind == ERecordKind::kInitialize) {
            analysis.Initialize(m_state);
            return true;
        }
        // Uses the separate empty state, because m_state already holds the record that is handled
        // next.
        InitializeWithEmptyState(analysis);
    }
    switch (kind) {
    case ERecordKind::kMessage:
        HandleMessage(analysis, carried);
        break;
    case ERecordKind::kInitialize:
        // The listeners start over here, so values carried from earlier messages must not reach
        // the later ones.
        carried.Clear();
        analysis.Initialize(m_state);
        break;
    case ERecordKind::kReset:
        carried.Clear();
        analysis.Reset();
        break;
    case ERecordKind::kNone:
        break;
    }
    if (m_sink.Failed()) {
        Report("output", "cannot write: " + m_sink.Error());
        status = kExitIo;
        return false;
    }
    return true;
}

void CReplay::HandleMessage(CAnalysis& analysis, CCarriedValues& carried)
{
    CRunCounts& counts = m_progress.Counts();
    ++counts.m_messages;
    // The order matters: the carried values are chosen for this message before its listeners can
    // ask for them, and the message's own are kept only once they have run.
    carried.SelectFor(m_state);
    analysis.HandleMessage(m_state, m_vecWrites);
    counts.m_writes += m_state.WriteLog().size();
    // The running count doubles as the message's number. It is raised before use, so the first
    // message is 1, and nothing here sets it back between inputs.
    m_writer.WriteMessage(counts.m_messages, m_state, m_vecWrites);
    carried.KeepFrom(m_state);
    m_progress.Tick();
}

void CReplay::InitializeWithEmptyState(CAnalysis& analysis)
{
    m_emptyState.Clear();
    analysis.Initialize(m_emptyState);
}

void CReplay::Report(std::string_view where, std::string_view what)
{
    m_sink.Flush();
    ReportProblem(where, what);
}

bool CReplay::BadLine(std::string_view what)
{
    Report(LinePlace(m_strInputName, m_reader.LineNumber()), what);
    // Without the skip option the caller ends the input; with it the line is counted as skipped
    // and reading goes on.
    if (!m_bSkipBad)
        return false;
    ++m_progress.Counts().m_skipped;
    return true;
}
