/*
 * Resolves each name of the attribute table to its schema ID once, then builds the reverse table
 * by ID, chaining the attributes that share one.
 */
#include "ReportAttributes.h"

#include "IQelSchemaAccessor2.h"

namespace {

constexpr const char* kNames[kReportAttributeCount] = {
#define QEL_REPORT_ATTRIBUTE_NAME(name, schemaName, when) schemaName,
    QEL_REPORT_ATTRIBUTES(QEL_REPORT_ATTRIBUTE_NAME)
#undef QEL_REPORT_ATTRIBUTE_NAME
};

} // namespace

CReportAttributeIds::CReportAttributeIds(IQelSchemaAccessor2& schema)
{
    static_assert(kReportAttributeCount < 0xFF, "a report attribute fits the table's bytes");
    constexpr auto kNone = static_cast<std::uint8_t>(EReportAttribute::kCount);
    for (std::size_t i = 0; i < kReportAttributeCount; ++i)
        m_ids[i] = schema.GetAttributeId(kNames[i]);
    m_sameId.fill(EReportAttribute::kCount);
    // Backwards, so that each ID's chain runs in the table's order.
    for (std::size_t i = kReportAttributeCount; i-- > 0;) {
        // A name with a negative ID stays out of the reverse table and of every chain.
        if (m_ids[i] < 0)
            continue;
        const auto id = static_cast<std::uint32_t>(m_ids[i]);
        if (id >= m_vecAttributes.size())
            m_vecAttributes.resize(id + 1, kNone);
        // If attributes 3 and 7 share an ID, 7 is entered first with kCount after it; then 3 links
        // to 7 and takes the slot, so a walk gives 3, 7, kCount.
        m_sameId[i] = static_cast<EReportAttribute>(m_vecAttributes[id]);
        m_vecAttributes[id] = static_cast<std::uint8_t>(i);
    }
}

const char* ReportAttributeName(EReportAttribute attribute) { return kNames[static_cast<std::size_t>(attribute)]; }
