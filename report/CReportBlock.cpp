#include "CReportBlock.h"

#include <string_view>

#include "CDataState.h"

CReportBlock::CReportBlock(const CReportAttributeIds& ids) : m_ids(ids)
{
    std::size_t tableSize = 0;
    const std::uint8_t* const table = ids.AttributeTable(tableSize);
    m_vecHeads.resize(tableSize);
    for (std::size_t id = 0; id < tableSize; ++id)
        if (table[id] != static_cast<std::uint8_t>(EReportAttribute::kCount))
            m_vecHeads[id] = CCopiedValue::Head(0, table[id], 0, CCopiedValue::kPresent);
}

void CReportBlock::Reserve(std::size_t messages)
{
    // The report reads about a dozen attributes of a message, texts of a few dozen bytes.
    constexpr std::size_t kValues = 24;
    constexpr std::size_t kBytes = 64;
    m_vecEntries.reserve(messages);
    // Made at its size, not grown message by message through the block's first round.
    if (m_vecValues.size() < messages * kValues)
        m_vecValues.resize(messages * kValues);
    m_vecBytes.reserve(messages * kBytes);
    // A block's messages come from one input, or a few short ones.
    m_vecFiles.reserve(4);
}

void CReportBlock::AddMessage(const CDataState& state, const CMessagePlace& place)
{
    if (m_vecFiles.empty() || m_vecFiles.back().m_pName != place.m_pFile ||
        m_vecFiles.back().m_index != place.m_fileIndex) {
        m_vecFiles.push_back({place.m_fileIndex, place.m_pFile});
        AddEntry(EKind::kFile, std::nullopt).m_frame = m_vecFiles.size() - 1;
    }
    // Only what the message holds, each ID once, walked with no lookup per listed attribute; room for
    // the most its IDs can give (a wide value's word, an array's span) is made first, so that each is
    // a plain store.
    const std::vector<std::int32_t>& ids = state.PresentIds();
    const std::size_t most = m_values + 3 * ids.size();
    if (most > m_vecValues.size())
        m_vecValues.resize(most);
    CCopiedValue* const first = m_vecValues.data() + m_values;
    CCopiedValue* out = first;
    // Local, for the stores through `out` could otherwise alias the table's vector.
    const std::size_t tableSize = m_vecHeads.size();
    const std::uint64_t* const heads = m_vecHeads.data();
    for (const std::int32_t id : ids) {
        if (static_cast<std::uint32_t>(id) >= tableSize)
            continue;
        const std::uint64_t head = heads[static_cast<std::uint32_t>(id)];
        if (head == 0)
            continue;
        std::size_t count = 0;
        const QelRetVal* elements = state.Elements(id, count);
        if (count == 0)
            continue;
        if (count > 1) {
            out = CopyArray(out, head, elements, count);
            continue;
        }
        // A scalar not present reads as none at all: no value to copy.
        const QelRetVal& record = elements[0];
        if (!record.IsPresent())
            continue;
        out = CopyValue(out, head, record);
    }
    // Filled in place: an entry built aside and copied in is read back across its stores, which
    // waits for every store before it, the values' among them, to reach the cache.
    CEntry& entry = AddEntry(EKind::kMessage, place.m_time);
    entry.m_frame = place.m_frame;
    entry.m_inFrame = place.m_inFrame;
    entry.m_number = place.m_number;
    entry.m_valueSlots = static_cast<std::uint8_t>(out - first);
    m_values += static_cast<std::size_t>(out - first);
}

CCopiedValue* CReportBlock::CopyValue(CCopiedValue* out, std::uint64_t head, const QelRetVal& record)
{
    const std::uint32_t typeCode = record.typeCode;
    const std::uint64_t bits = typeCode == kQelTypeText ? CopyText(record) : QelRetValAccess::Bits(record);
    if (((bits >> 32) | (typeCode >> 8)) == 0) {
        (out++)->m_word =
            head | CCopiedValue::Head(static_cast<std::uint32_t>(bits), 0, static_cast<std::uint8_t>(typeCode), 0);
        return out;
    }
    (out++)->m_word = head | CCopiedValue::Head(typeCode, 0, 0, CCopiedValue::kWide);
    (out++)->m_word = bits;
    return out;
}

CCopiedValue* CReportBlock::CopyArray(CCopiedValue* out, std::uint64_t head, const QelRetVal* elements,
                                      std::size_t count)
{
    // The head's kPresent, kept only when element 0 is.
    const std::uint64_t absent = elements[0].IsPresent() ? 0 : CCopiedValue::Head(0, 0, 0, CCopiedValue::kPresent);
    out = CopyValue(out, (head & ~absent) | CCopiedValue::Head(0, 0, 0, CCopiedValue::kArray), elements[0]);
    (out++)->m_word = CopyIntegers(elements, count);
    return out;
}

std::uint64_t CReportBlock::CopyText(const QelRetVal& record)
{
    const std::string_view text(static_cast<const char*>(record));
    const std::size_t offset = m_vecBytes.size();
    m_vecBytes.insert(m_vecBytes.end(), text.begin(), text.end());
    return CCopiedValue::Span(offset, text.size());
}

std::uint64_t CReportBlock::CopyIntegers(const QelRetVal* elements, std::size_t count)
{
    const std::size_t first = m_vecIntegers.size();
    for (std::size_t index = 0; index < count; ++index)
        if (elements[index].IsPresent())
            m_vecIntegers.push_back(static_cast<std::int64_t>(elements[index]));
    return CCopiedValue::Span(first, m_vecIntegers.size() - first);
}

CReportBlock::CEntry& CReportBlock::AddEntry(EKind kind, const TReportTime& time)
{
    CEntry& entry = m_vecEntries.emplace_back();
    entry.m_kind = kind;
    entry.m_bTimed = time.has_value();
    entry.m_time = time.value_or(0);
    return entry;
}

void CReportBlock::AddPassTime(const TReportTime& time) { AddEntry(EKind::kPassTime, time); }

void CReportBlock::AddEndAnalysis() { AddEntry(EKind::kEndAnalysis, std::nullopt); }

void CReportBlock::Clear()
{
    m_vecEntries.clear();
    m_values = 0;
    m_vecBytes.clear();
    m_vecIntegers.clear();
    m_vecFiles.clear();
}
