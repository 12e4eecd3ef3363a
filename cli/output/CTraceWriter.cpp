/*
 * Turns a message's write log into JSON lines that name the listener behind each write.
 * WriteMessage walks the listeners' end positions and the log together, builds each line in the
 * sink's buffer and closes it with LineDone.
 */
#include "output/CTraceWriter.h"

#include "CDataState.h"
#include "JsonText.h"
#include "common/COutputSink.h"
#include "recording/ValueKinds.h"

CTraceWriter::CTraceWriter(COutputSink& sink, const CSchema& schema, bool int64AsString)
    : m_sink(sink), m_keys(schema), m_bInt64AsString(int64AsString)
{
}

void CTraceWriter::WriteMessage(std::uint64_t number, const CDataState& state,
                                const std::vector<CListenerWrites>& writes)
{
    const std::vector<CWriteLogEntry>& log = state.WriteLog();
    // Shared by all listeners: each takes the entries from where the one before stopped up to its
    // own m_end. With ends 2, 2 and 5, the first gets entries 0 and 1, the second none, the third
    // 2 to 4.
    std::size_t position = 0;
    for (const CListenerWrites& listener : writes) {
        for (; position < listener.m_end && position < log.size(); ++position) {
            const CWriteLogEntry& entry = log[position];
            CTextBuffer& out = m_sink.Buffer();
            out.Append("{\"n\": ");
            AppendNumber(out, number);
            out.Append(", \"listener\": ");
            out.Append(*listener.m_pQuotedName);
            out.Append(", \"attr\": ");
            out.Append(m_keys.Quoted(entry.m_attributeId));
            out.Append(", \"index\": ");
            AppendJsonInteger(out, entry.m_index);
            out.Append(", \"type\": ");
            const std::string_view type = TypeCodeName(entry.m_record.typeCode);
            // A type code without a name is printed as its number.
            if (!type.empty())
                AppendJsonString(out, type);
            else
                AppendJsonUnsigned(out, entry.m_record.typeCode);
            out.Append(", \"value\": ");
            AppendRecordValue(out, entry.m_record, m_bInt64AsString);
            out.Append("}\n");
            m_sink.LineDone();
        }
    }
}
