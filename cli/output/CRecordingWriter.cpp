#include "output/CRecordingWriter.h"

#include "CDataState.h"
#include "JsonText.h"
#include "QelRetValAccess.h"
#include "common/COutputSink.h"
#include "output/AttributeValue.h"
#include "recording/CArrayAttributes.h"
#include "recording/ValueKinds.h"

namespace {

constexpr std::string_view kAddressKind = "ipv4";

// A u32 as a dotted address, first octet most significant.
void AppendAddress(CTextBuffer& out, std::uint32_t address)
{
    out.Push('"');
    for (int shift = 24; shift >= 0; shift -= 8) {
        AppendJsonUnsigned(out, (address >> shift) & 0xFF);
        if (shift != 0)
            out.Push('.');
    }
    out.Push('"');
}

// The status member and the closing brace of a typed value.
void EndTyped(CTextBuffer& out, const QelRetVal& record)
{
    if (!record.IsPresent()) {
        out.Append(", \"status\": ");
        AppendJsonInteger(out, record.status);
    }
    out.Push('}');
}

// A typed value of the record's own kind, {"KIND": VALUE}, with "status" for an absent
// record; a u32 of an address attribute as {"ipv4": "a.b.c.d"}. A text whose characters
// are not UTF-8 is given byte for byte as {"bytes": "HEX"}.
void AppendTyped(CTextBuffer& out, const QelRetVal& record, bool isAddress)
{
    const std::string_view text =
        record.typeCode == kQelTypeText ? std::string_view(static_cast<const char*>(record)) : std::string_view();
    if (!IsUtf8(text)) {
        out.Append("{\"bytes\": \"");
        AppendHex(out, text);
        out.Push('"');
        EndTyped(out, record);
        return;
    }
    const bool asAddress = isAddress && record.typeCode == kQelTypeUInt32;
    const std::string_view kind = asAddress ? kAddressKind : TypeCodeName(record.typeCode);
    if (kind.empty()) {
        // No recording can hold a record of this type code: shown as absent.
        out.Append("null");
        return;
    }
    out.Push('{');
    AppendJsonString(out, kind);
    out.Append(": ");
    if (asAddress) {
        AppendAddress(out, static_cast<std::uint32_t>(QelRetValAccess::Bits(record)));
    } else if (record.IsPresent()) {
        AppendRecordValue(out, record);
    } else {
        // The value of an absent record is kept too, with its status.
        QelRetVal present(record);
        present.status = kQelStatusOk;
        AppendRecordValue(out, present);
    }
    EndTyped(out, record);
}

} // namespace

CRecordingWriter::CRecordingWriter(COutputSink& sink, const CSchema& schema, CArrayAttributes& arrays,
                                   const std::vector<std::int32_t>& addresses)
    : m_sink(sink), m_arrays(arrays), m_keys(schema)
{
    for (const std::int32_t id : addresses)
        m_addresses[id] = 1;
}

void CRecordingWriter::WriteMessage(std::uint64_t, const CDataState& state, const std::vector<CListenerWrites>&)
{
    if (Frame() != 0) {
        CTextBuffer& out = m_sink.Buffer();
        out.Append("# frame ");
        AppendJsonUnsigned(out, Frame());
        if (HasSourceFrames()) {
            out.Append(", ");
            AppendSourceFrames(out);
        }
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
    } else if (!Time().empty()) {
        out.Append("\"@ts\": ");
        out.Append(Time());
        first = false;
    }
    for (const std::int32_t id : state.PresentIds()) {
        if (!first)
            out.Append(", ");
        first = false;
        out.Append(m_keys.Quoted(id));
        out.Append(": ");
        const bool isAddress = m_addresses[id] != 0;
        AppendAttributeValue(
            out, state, id, m_arrays.IsShownAsArray(state, id),
            [isAddress](CTextBuffer& to, const QelRetVal& record) { AppendTyped(to, record, isAddress); });
    }
    out.Append("}\n");
    m_sink.LineDone();
}
