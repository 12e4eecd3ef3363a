/*
 * Formats a message's line from the state as the listeners left it. The write log only tells which
 * attributes to print and in what order; the values come from the state, so two writes to one
 * element show just its final value. NumberText keeps the text of the last number between calls.
 */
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

std::string_view CMessageWriter::NumberText(std::uint64_t number)
{
    // A number that does not follow the last one is formatted afresh, so a jump is correct too,
    // only slower.
    if (number != m_lastNumber + 1) {
        m_strNumber = std::to_string(number);
    } else {
        // Counts the text up: trailing nines roll over to zeros, a carry past the front adds a digit.
        std::size_t digit = m_strNumber.size();
        // 199 becomes 200: both nines turn to 0 and the 1 before them is raised. 99 turns to 00
        // and gets a 1 in front, giving 100.
        while (digit > 0 && m_strNumber[digit - 1] == '9')
            m_strNumber[--digit] = '0';
        if (digit == 0)
            m_strNumber.insert(m_strNumber.begin(), '1');
        else
            ++m_strNumber[digit - 1];
    }
    m_lastNumber = number;
    return m_strNumber;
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
    out.Append(NumberText(number));
    for (const std::int32_t id : m_vecWritten) {
        out.Append(m_keys.Member(id));
        // An array attribute: one known as an array, or one holding several elements.
        const std::size_t count = state.ElementCount(id);
        // An attribute known as an array gets its brackets even with one element or none: [5], not
        // 5.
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
