/*
 * Prints each message as a line of a recording: one JSON object whose values name their kind, the
 * form the record parser takes as typed values. Messages and initialize records share WriteLine,
 * which goes through the present attributes in the state's order and hands each record to
 * AppendTyped. The listeners' writes are ignored.
 */
#include "CInputWriter.h"

#include "CArrayAttributes.h"
#include "CDataState.h"
#include "COutputSink.h"
#include "JsonText.h"
#include "ValueKinds.h"

CInputWriter::CInputWriter(COutputSink& sink, const CSchema& schema, CArrayAttributes& arrays)
    : m_sink(sink), m_arrays(arrays), m_keys(schema)
{
}

void CInputWriter::WriteMessage(std::uint64_t, const CDataState& state, const std::vector<CListenerWrites>&)
{
    // A frame number of 0 prints nothing. The line starts with #, so a replay of this output skips
    // it as a comment.
    if (Frame() != 0) {
        CTextBuffer& out = m_sink.Buffer();
        out.Append("# frame ");
        AppendJsonUnsigned(out, Frame());
        out.Push('\n');
    }
    WriteLine({}, state);
}

void CInputWriter::WriteInitialize(const CDataState& state) { WriteLine("initialize", state); }

void CInputWriter::WriteReset()
{
    m_sink.Buffer().Append("{\"@\": \"reset\"}\n");
    m_sink.LineDone();
}

void CInputWriter::WriteLine(std::string_view control, const CDataState& state)
{
    CTextBuffer& out = m_sink.Buffer();
    out.Push('{');
    // After a control word even the first attribute needs a comma before it, so the control word
    // counts as the first member.
    bool first = control.empty();
    if (!first) {
        out.Append("\"@\": ");
        AppendJsonString(out, control);
    }
    for (const std::int32_t id : state.PresentIds()) {
        if (!first)
            out.Append(", ");
        first = false;
        out.Append(m_keys.Quoted(id));
        out.Append(": ");
        if (!m_arrays.IsShownAsArray(state, id)) {
            AppendTyped(out, *state.Find(id, 0));
            continue;
        }
        out.Push('[');
        const std::size_t count = state.ElementCount(id);
        for (std::size_t index = 0; index < count; ++index) {
            if (index > 0)
                out.Append(", ");
            AppendTyped(out, *state.Find(id, static_cast<std::int32_t>(index)));
        }
        out.Push(']');
    }
    out.Append("}\n");
    m_sink.LineDone();
}

void CInputWriter::AppendTyped(CTextBuffer& out, const QelRetVal& record)
{
    const std::string_view kind = TypeCodeName(record.typeCode);
    if (kind.empty()) {
        // No recording can hold a record of this type code: shown as absent.
        out.Append("null");
        return;
    }
    out.Push('{');
    AppendJsonString(out, kind);
    out.Append(": ");
    if (record.IsPresent()) {
        AppendRecordValue(out, record);
    } else {
        // The value of an absent record is kept too, with its status.
        QelRetVal present(record);
        // Marking a copy as present gets the stored value printed although the record is absent;
        // the real status then follows it, as in {"u16": 5, "status": N}.
        present.status = kQelStatusOk;
        AppendRecordValue(out, present);
        out.Append(", \"status\": ");
        AppendJsonInteger(out, record.status);
    }
    out.Push('}');
}
