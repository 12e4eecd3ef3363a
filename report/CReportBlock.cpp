#include "CReportBlock.h"

#include <string_view>

#include "CDataState.h"
#include "CSessionReport.h"

void CReportBlock::AddMessage(const CDataState& state, const CMessagePlace& place)
{
    const auto first = static_cast<std::uint32_t>(m_vecValues.size());
    // Only what the message holds, each ID once: far fewer than the report's attributes.
    for (const std::int32_t id : state.PresentIds()) {
        const EReportAttribute attribute = m_ids.AttributeOf(id);
        if (attribute == EReportAttribute::kCount)
            continue;
        std::size_t count = 0;
        const QelRetVal* elements = state.Elements(id, count);
        if (count != 0)
            AddValue(attribute, elements, count);
    }
    m_vecEntries.push_back(
        CEntry{EKind::kMessage, place, first, static_cast<std::uint32_t>(m_vecValues.size()) - first});
}

void CReportBlock::AddValue(EReportAttribute attribute, const QelRetVal* elements, std::size_t count)
{
    CCopiedValue& value = m_vecValues.emplace_back();
    value.m_attribute = attribute;
    const QelRetVal& first = elements[0];
    value.m_bPresent = first.IsPresent();
    value.m_typeCode = first.typeCode;
    if (first.typeCode == kQelTypeText) {
        const std::string_view text(static_cast<const char*>(first));
        value.m_textOffset = static_cast<std::uint32_t>(m_vecBytes.size());
        value.m_textLength = static_cast<std::uint32_t>(text.size());
        m_vecBytes.insert(m_vecBytes.end(), text.begin(), text.end());
    } else {
        value.m_bits = QelRetValAccess::Bits(first);
    }
    if (count == 1)
        return;
    value.m_bArray = true;
    value.m_firstInteger = static_cast<std::uint32_t>(m_vecIntegers.size());
    for (std::size_t index = 0; index < count; ++index)
        if (elements[index].IsPresent())
            m_vecIntegers.push_back(static_cast<std::int64_t>(elements[index]));
    value.m_integerCount = static_cast<std::uint32_t>(m_vecIntegers.size()) - value.m_firstInteger;
}

void CReportBlock::AddPassTime(const TReportTime& time)
{
    CEntry entry{EKind::kPassTime, {}, 0, 0};
    entry.m_place.m_time = time;
    m_vecEntries.push_back(entry);
}

void CReportBlock::AddEndAnalysis() { m_vecEntries.push_back(CEntry{EKind::kEndAnalysis, {}, 0, 0}); }

void CReportBlock::FeedTo(CSessionReport& report) const
{
    CCopiedMessage copy;
    copy.m_pBytes = m_vecBytes.data();
    copy.m_pIntegers = m_vecIntegers.data();
    for (const CEntry& entry : m_vecEntries) {
        switch (entry.m_kind) {
        case EKind::kMessage: {
            const CCopiedValue* const begin = m_vecValues.data() + entry.m_firstValue;
            const CCopiedValue* const end = begin + entry.m_valueCount;
            // The copy's table points at the message's values for its turn only.
            const auto point = [&](bool at) {
                for (const CCopiedValue* value = begin; value != end; ++value)
                    for (EReportAttribute attribute = value->m_attribute; attribute != EReportAttribute::kCount;
                         attribute = m_ids.NextOfSameId(attribute))
                        copy.m_values[static_cast<std::size_t>(attribute)] = at ? value : nullptr;
            };
            point(true);
            report.OnMessage(CMessageView(copy), entry.m_place);
            point(false);
            break;
        }
        case EKind::kPassTime:
            report.PassTime(entry.m_place.m_time);
            break;
        case EKind::kEndAnalysis:
            report.EndAnalysis();
            break;
        }
    }
}

void CReportBlock::Clear()
{
    m_vecEntries.clear();
    m_vecValues.clear();
    m_vecBytes.clear();
    m_vecIntegers.clear();
}
