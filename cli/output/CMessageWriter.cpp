#include "output/CMessageWriter.h"

#include <algorithm>
#include <utility>

#include "CDataState.h"
#include "JsonText.h"
#include "common/COutputSink.h"
#include "output/AttributeValue.h"
#include "recording/CArrayAttributes.h"

namespace {

// Fewer lines than this in a share cost more to hand over than to format.
constexpr std::size_t kLeastLinesPerTask = 256;

} // namespace

CMessageWriter::CMessageWriter(COutputSink& sink, const CSchema& schema, CArrayAttributes& arrays,
                               const CWriterOptions& options)
    : m_sink(sink), m_arrays(arrays), m_keys(schema), m_options(options)
{
}

template <typename Each> void CMessageWriter::ForEachMember(const CDataState& state, Each&& each)
{
    const std::uint64_t message = ++m_messages;
    const std::vector<CWriteLogEntry>& log = state.WriteLog();
    // The log's end is kept in a local: the line's text is written between entries, and stores of
    // characters could be to anything the loop would read again.
    const CWriteLogEntry* const end = log.data() + log.size();
    for (const CWriteLogEntry* entry = log.data(); entry != end; ++entry) {
        const std::int32_t id = entry->m_attributeId;
        // The elements of an array are written one after another: one look for them all.
        if (entry != log.data() && entry[-1].m_attributeId == id)
            continue;
        CMember& member = m_members[id];
        if (member.m_listedIn != message) {
            member.m_listedIn = message;
            each(id, member);
        }
    }
    for (const std::int32_t id : m_options.m_vecFields) {
        CMember& member = m_members[id];
        if (state.ElementCount(id) != 0 && member.m_listedIn != message)
            each(id, member);
    }
}

const std::string& CMessageWriter::FirstKey(std::int32_t id, CMember& member)
{
    member.m_pKey = m_keys.KeptMember(id);
    return m_keys.Member(id);
}

void CMessageWriter::AppendNewScalarMember(CTextBuffer& out, std::int32_t id, const QelRetVal& record, CMember& member)
{
    const std::size_t start = out.Size();
    out.AppendShort(Key(id, member));
    AppendShownValue(out, record, m_options.m_bInt64AsString);
    const std::size_t length = out.Size() - start;
    // Only a final key is kept; a member too long for the room is written each time.
    if (member.m_pKey == nullptr || length > kShownMemberBytes)
        return;
    if (member.m_shown == 0) {
        m_vecShown.emplace_back();
        member.m_shown = static_cast<std::uint32_t>(m_vecShown.size());
    }
    CShownValues& values = m_vecShown[member.m_shown - 1];
    CShownMember& shown = values.m_values[values.m_next];
    values.m_next ^= 1;
    CopyShort(shown.m_text, out.View().data() + start, length);
    shown.m_length = static_cast<std::uint8_t>(length);
    shown.m_kind = record.typeCode;
    shown.m_bits = QelRetValAccess::Bits(record);
}

void CMessageWriter::WriteMessage(std::uint64_t number, const CDataState& state, const std::vector<CListenerWrites>&)
{
    if (m_holdTasks != 0) {
        // The place is the writer's now, not when the line is formatted.
        m_place.Clear();
        AppendPlace(m_place, Time());
        m_pHolding->AddMessage(number, m_place.View());
        ForEachMember(state, [&](std::int32_t id, CMember& member) {
            std::size_t count = 0;
            const QelRetVal* const elements = state.Elements(id, count);
            // As IsShownAsArray, with the count at hand.
            m_pHolding->AddMember(Key(id, member), elements, count, count > 1 || m_arrays.IsArray(id));
        });
        return;
    }
    // Each member is written as it is found: the line is the message's only use of the list.
    const bool int64AsString = m_options.m_bInt64AsString;
    CTextBuffer& out = m_sink.Buffer();
    out.Append("{\"n\": ");
    out.AppendShort(m_numberText.Text(number));
    AppendPlace(out, Time());
    ForEachMember(state, [&](std::int32_t id, CMember& member) {
        std::size_t count = 0;
        const QelRetVal* const elements = state.Elements(id, count);
        const bool asArray = count > 1 || m_arrays.IsArray(id);
        if (count == 1 && !asArray && elements[0].IsPresent() && elements[0].typeCode != kQelTypeText) {
            AppendScalarMember(out, id, elements[0], member);
            return;
        }
        out.AppendShort(Key(id, member));
        AppendElements(out, count, asArray, [&](CTextBuffer& to, std::size_t index) {
            AppendShownValue(to, elements[index], int64AsString);
        });
    });
    out.Append("}\n");
    m_sink.LineDone();
}

bool CMessageWriter::HoldLines(std::size_t tasks)
{
    m_holdTasks = tasks;
    m_vecTaskText.resize(std::max(m_vecTaskText.size(), tasks));
    return true;
}

std::size_t CMessageWriter::EndBlock()
{
    std::swap(m_pHolding, m_pEnded);
    m_pHolding->Clear();
    const std::size_t lines = m_pEnded->Messages();
    m_endedTasks = std::min(m_holdTasks, (lines + kLeastLinesPerTask - 1) / kLeastLinesPerTask);
    m_perTask = m_endedTasks == 0 ? 0 : (lines + m_endedTasks - 1) / m_endedTasks;
    return m_endedTasks;
}

void CMessageWriter::FormatHeld(CTextBuffer& out, const CHeldLines& held, std::size_t first, std::size_t end) const
{
    const bool int64AsString = m_options.m_bInt64AsString;
    for (std::size_t index = first; index < end; ++index) {
        CHeldLines::CReader message(held, index);
        out.Append("{\"n\": ");
        AppendJsonUnsigned(out, message.Number());
        out.Append(message.Place());
        const std::string* key = nullptr;
        std::size_t count = 0;
        bool asArray = false;
        while (message.NextMember(key, count, asArray)) {
            out.Append(*key);
            AppendElements(out, count, asArray,
                           [&](CTextBuffer& value, std::size_t) { message.AppendValue(value, int64AsString); });
        }
        out.Append("}\n");
    }
}

void CMessageWriter::FormatBlock(std::size_t task)
{
    CTextBuffer& out = m_vecTaskText[task].m_value;
    out.Clear();
    const std::size_t first = task * m_perTask;
    FormatHeld(out, *m_pEnded, first, std::min(m_pEnded->Messages(), first + m_perTask));
}

void CMessageWriter::WriteBlock()
{
    for (std::size_t task = 0; task < m_endedTasks; ++task)
        m_sink.Write(m_vecTaskText[task].m_value.View());
    m_endedTasks = 0;
}
