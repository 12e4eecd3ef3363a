/*
 * Prints one line for each write a listener made, in the order of the state's write log. The log
 * does not say who wrote an entry; the list of listeners does, by giving for each the log position
 * where its writes end. One pass over both is therefore enough. Values come from the logged
 * records, so a write that was later replaced still shows.
 */
#include "CTraceWriter.h"

#include "CDataState.h"
#include "COutputSink.h"
#include "JsonText.h"
#include "ValueKinds.h"

CTraceWriter::CTraceWriter(COutputSink& sink, const CSchema& schema) : m_sink(sink), m_keys(schema) {}

void CTraceWriter::WriteMessage(std::uint64_t number, const CDataState& state,
                                const std::vector<CListenerWrites>& writes)
{
    const std::vector<CWriteLogEntry>& log = state.WriteLog();
    std::size_t position = 0;
    for (const CListenerWrites& listener : writes) {
        // The position runs on from listener to listener. With ends 2, 2 and 5 the first owns
        // entries 0 and 1, the second none and the third 2 to 4.
        for (; position < listener.m_end && position < log.size(); ++position) {
            const CWriteLogEntry& entry = log[position];
            std::string& out = m_sink.Buffer();
            out += "{\"n\": ";
            AppendJsonUnsigned(out, number);
            out += ", \"listener\": ";
            out += *listener.m_pQuotedName;
            out += ", \"attr\": ";
            out += m_keys.Quoted(entry.m_attributeId);
            out += ", \"index\": ";
            AppendJsonInteger(out, entry.m_index);
            out += ", \"type\": ";
            const std::string_view type = TypeCodeName(entry.m_record.typeCode);
            if (!type.empty())
                AppendJsonString(out, type);
            else
                AppendJsonUnsigned(out, entry.m_record.typeCode);
            out += ", \"value\": ";
            AppendRecordValue(out, entry.m_record);
            out += "}\n";
            m_sink.LineDone();
        }
    }
}
