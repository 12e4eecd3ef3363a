#include "recording/CAttributeIdLookup.h"

#include "IQelSchemaAccessor2.h"

CAttributeIdLookup::CAttributeIdLookup(IQelSchemaAccessor2& schema, INameFilter* filter)
    : m_schema(schema), m_pFilter(filter)
{
}

bool CAttributeIdLookup::LookupUnexpected(std::string_view name, std::int32_t& id)
{
    const std::uint32_t position = Find(name);
    if (position == kNone)
        return false;
    if (position == kPassedOverPosition) {
        // The line's chain of names goes on from the name before.
        id = kPassedOver;
        return true;
    }
    // Find may have moved the names, so the link is looked up afresh.
    (m_previous == kNone ? m_first : m_vecNames[m_previous].m_next) = position;
    m_previous = position;
    id = m_vecNames[position].m_id;
    return true;
}

std::uint32_t CAttributeIdLookup::Find(std::string_view name)
{
    const std::uint64_t hash = CHashIndex::Hash(name);
    const std::uint32_t known =
        m_index.Find(hash, [&](std::uint32_t position) { return m_vecNames[position].m_strName == name; });
    if (known != kNone)
        return known;
    if (m_passedOver.Contains(hash))
        return kPassedOverPosition;
    // Only valid names are kept, so they are checked only when first seen.
    if (name.empty() || name.find('\0') != std::string_view::npos)
        return kNone;
    if (m_pFilter != nullptr && !m_pFilter->Keeps(name)) {
        m_passedOver.Insert(hash);
        return kPassedOverPosition;
    }
    std::string text(name);
    const std::int32_t id = m_schema.GetAttributeId(text.c_str());
    const auto position = static_cast<std::uint32_t>(m_vecNames.size());
    m_vecNames.push_back(CName{std::move(text), id});
    m_index.Add(hash, position);
    return position;
}
