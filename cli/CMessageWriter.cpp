#include "CMessageWriter.h"

#include <algorithm>

#include "CArrayAttributes.h"
#include "CDataState.h"
#include "COutputSink.h"
#include "JsonText.h"

CMessageWriter::CMessageWriter(COutputSink& sink, const CSchema& schema, CArrayAttributes& arrays)
    : m_sink(sink), m_arrays(arrays), m_keys(schema)
{
}

void CMessageWriter::WriteMessage(std::uint64_t number, const CDataState& state, const std::vector<CListenerWrites>&)
{
    m_vecWritten.clear();
    for (const CWriteLogEntry& entry : state.WriteLog())
        if (std::find(m_vecWritten.begin(), m_vecWritten.end(), entry.m_attributeId) == m_vecWritten.end())
            m_vecWritten.push_back(entry.m_attributeId);

    const QelRetVal absent;
    CTextBuffer& out = m_sink.Buffer();
    out.Append("{\"n\": ");
    AppendJsonUnsigned(out, number);
    for (const std::int32_t id : m_vecWritten) {
        out.Append(m_keys.Member(id));
        // An array attribute: one known as an array, or one holding several elements.
        const std::size_t count = state.ElementCount(id);
        if (count <= 1 && !m_arrays.IsArray(id)) {
            const QelRetVal* record = state.Find(id, 0);
            AppendRecordValue(out, record != nullptr ? *record : absent);
            continue;
        }
        out.Push('[');
        for (std::size_t index = 0; index < count; ++index) {
            if (index > 0)
                out.Append(", ");
            AppendRecordValue(out, *state.Find(id, static_cast<std::int32_t>(index)));
        }
        out.Push(']');
    }
    out.Append("}\n");
    m_sink.LineDone();
}
