#include "output/CMessageWriter.h"

#include "CDataState.h"
#include "JsonText.h"
#include "common/COutputSink.h"
#include "output/AttributeValue.h"
#include "recording/CArrayAttributes.h"

CMessageWriter::CMessageWriter(COutputSink& sink, const CSchema& schema, CArrayAttributes& arrays,
                               const CWriterOptions& options)
    : m_sink(sink), m_arrays(arrays), m_keys(schema), m_options(options)
{
}

bool CMessageWriter::IsArray(const CDataState& state, std::int32_t id) const
{
    return m_arrays.IsShownAsArray(state, id);
}

void CMessageWriter::AppendMember(CTextBuffer& out, const CDataState& state, std::int32_t id)
{
    out.Append(m_keys.Member(id));
    const bool int64AsString = m_options.m_bInt64AsString;
    AppendAttributeValue(out, state, id, IsArray(state, id), [int64AsString](CTextBuffer& to, const QelRetVal& record) {
        AppendRecordValue(to, record, int64AsString);
    });
}

void CMessageWriter::WriteMessage(std::uint64_t number, const CDataState& state, const std::vector<CListenerWrites>&)
{
    m_vecWritten.clear();
    const std::uint64_t message = ++m_messages;
    for (const CWriteLogEntry& entry : state.WriteLog()) {
        std::uint64_t& listedIn = m_listedIn[entry.m_attributeId];
        if (listedIn != message) {
            listedIn = message;
            m_vecWritten.push_back(entry.m_attributeId);
        }
    }

    CTextBuffer& out = m_sink.Buffer();
    out.Append("{\"n\": ");
    AppendNumber(out, number);
    for (const std::int32_t id : m_vecWritten)
        AppendMember(out, state, id);
    for (const std::int32_t id : m_options.m_vecFields)
        if (state.ElementCount(id) != 0 && m_listedIn[id] != message)
            AppendMember(out, state, id);
    out.Append("}\n");
    m_sink.LineDone();
}
