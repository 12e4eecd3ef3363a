#include "CReportBlock.h"

#include <string_view>

#include "CDataState.h"

void CReportBlock::Reserve(std::size_t messages)
{
    // The report reads about a dozen attributes of a message, texts of a few dozen bytes.
    constexpr std::size_t kValues = 32;
    constexpr std::size_t kBytes = 64;
    m_vecEntries.reserve(messages);
    m_vecValues.reserve(messages * kValues);
    m_vecBytes.reserve(messages * kBytes);
}

void CReportBlock::AddMessage(const CDataState& state, const CMessagePlace& place)
{
    // Only what the message holds, each ID once, walked with no lookup per listed attribute; room for
    // the most its IDs can give (an array's two values) is made first, so that each is a plain store.
    const std::vector<std::int32_t>& ids = state.PresentIds();
    const std::size_t most = m_values + 2 * ids.size();
    if (most > m_vecValues.size())
        m_vecValues.resize(most);
    CCopiedValue* const first = m_vecValues.data() + m_values;
    CCopiedValue* out = first;
    // Local, for the stores through `out` could otherwise alias the table's vector.
    std::size_t tableSize = 0;
    const std::uint8_t* const table = m_ids.AttributeTable(tableSize);
    for (const std::int32_t id : ids) {
        if (static_cast<std::uint32_t>(id) >= tableSize)
            continue;
        const std::uint8_t attribute = table[static_cast<std::uint32_t>(id)];
        if (attribute == static_cast<std::uint8_t>(EReportAttribute::kCount))
            continue;
        std::size_t count = 0;
        const QelRetVal* elements = state.Elements(id, count);
        if (count == 0)
            continue;
        const QelRetVal& record = elements[0];
        out->m_attribute = attribute;
        out->m_typeCode = record.typeCode;
        out->m_flags = record.IsPresent() ? CCopiedValue::kPresent : 0;
        out->m_bits = record.typeCode == kQelTypeText ? CopyText(record) : QelRetValAccess::Bits(record);
        if (count > 1) {
            out->m_flags |= CCopiedValue::kArray;
            ++out;
            out->m_attribute = static_cast<std::uint8_t>(EReportAttribute::kCount);
            out->m_bits = CopyIntegers(elements, count);
        }
        ++out;
    }
    const auto values = static_cast<std::uint32_t>(out - first);
    // Filled in place: an entry built aside and copied in is read back across its stores, which
    // waits for every store before it, the values' among them, to reach the cache.
    CEntry& entry = m_vecEntries.emplace_back();
    entry.m_kind = EKind::kMessage;
    entry.m_place = place;
    entry.m_firstValue = static_cast<std::uint32_t>(m_values);
    entry.m_valueCount = values;
    m_values += values;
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

void CReportBlock::AddPassTime(const TReportTime& time)
{
    CEntry entry{EKind::kPassTime, {}, 0, 0};
    entry.m_place.m_time = time;
    m_vecEntries.push_back(entry);
}

void CReportBlock::AddEndAnalysis() { m_vecEntries.push_back(CEntry{EKind::kEndAnalysis, {}, 0, 0}); }

void CReportBlock::Clear()
{
    m_vecEntries.clear();
    m_values = 0;
    m_vecBytes.clear();
    m_vecIntegers.clear();
}
