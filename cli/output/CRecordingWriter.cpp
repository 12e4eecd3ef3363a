#include "output/CRecordingWriter.h"

#include "CDataState.h"
#include "common/COutputSink.h"
#include "common/JsonText.h"
#include "output/AttributeValue.h"
#include "recording/CArrayAttributes.h"
#include "recording/ValueKinds.h"

namespace {

// A typed value of the record's own kind, {"KIND": VALUE}, with "status" for an absent record.
void AppendTyped(CTextBuffer& out, const QelRetVal& record)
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
        present.status = kQelStatusOk;
        AppendRecordValue(out, present);
        out.Append(", \"status\": ");
        AppendJsonInteger(out, record.status);
    }
    out.Push('}');
}

} // namespace

CRecordingWriter::CRecordingWriter(COutputSink& sink, const CSchema& schema, CArrayAttributes& arrays)
    : m_sink(sink), m_arrays(arrays), m_keys(schema)
{
}

void CRecordingWriter::WriteMessage(std::uint64_t, const CDataState& state, const std::vector<CListenerWrites>&)
{
    if (Frame() != 0) {
        CTextBuffer& out = m_sink.Buffer();
        out.Append("# frame ");
        AppendJsonUnsigned(out, Frame());
        out.Push('\n');
    }
    WriteLine({}, state);
}

void CRecordingWriter::WriteInitialize(const CDataState& state) { WriteLine("initialize", state); }

void CRecordingWriter::WriteReset()
{
    m_sink.Buffer().Append("{\"@\": \"reset\"}\n");
    m_sink.LineDone();
}

void CRecordingWriter::WriteLine(std::string_view control, const CDataState& state)
{
    CTextBuffer& out = m_sink.Buffer();
    out.Push('{');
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
        AppendAttributeValue(out, state, id, m_arrays.IsShownAsArray(state, id), AppendTyped);
    }
    out.Append("}\n");
    m_sink.LineDone();
}
