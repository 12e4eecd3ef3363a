/*
 * Resolves the names that the inline Lookup could not answer from the order of the line before.
 * Find tries the names already met, then either the `known` lookup or the filter and the schema,
 * and keeps what it learns.
 */
#include "recording/CAttributeIdLookup.h"

#include "IQelSchemaAccessor2.h"

CAttributeIdLookup::CAttributeIdLookup(IQelSchemaAccessor2& schema, INameFilter* filter)
    : m_schema(schema), m_pFilter(filter)
{
}

CAttributeIdLookup::CAttributeIdLookup(const CAttributeIdLookup* known)
    : m_schema(known->m_schema), m_pFilter(nullptr), m_pKnown(known)
{
}

// Relinks the chain to the order now seen: after a line a, b, a line a, c misses at c, and a's
// link then leads to c.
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

std::uint32_t CAttributeIdLookup::FindMet(std::string_view name, std::uint64_t hash) const
{
    // The hash finds candidates and the full name decides, so kept names sharing a hash stay
    // apart.
    const std::uint32_t known =
        m_index.Find(hash, [&](std::uint32_t position) { return m_vecNames[position].m_strName == name; });
    if (known != kNone)
        return known;
    return m_passedOver.Contains(hash) ? kPassedOverPosition : kNone;
}

std::uint32_t CAttributeIdLookup::Add(std::string name, std::uint64_t hash, std::int32_t id)
{
    const auto position = static_cast<std::uint32_t>(m_vecNames.size());
    m_vecNames.push_back(CName{std::move(name), id});
    m_index.Add(hash, position);
    return position;
}

std::uint32_t CAttributeIdLookup::Find(std::string_view name)
{
    const std::uint64_t hash = CHashIndex::Hash(name);
    const std::uint32_t met = FindMet(name, hash);
    if (met != kNone)
        return met;
    if (m_pKnown != nullptr) {
        // A name `known` has not met is not remembered here, so a later line asks again. Of a kept
        // name only the ID is taken, as positions differ between the two tables.
        const std::uint32_t known = m_pKnown->FindMet(name, hash);
        if (known == kPassedOverPosition)
            m_passedOver.Insert(hash);
        else if (known != kNone)
            return Add(std::string(name), hash, m_pKnown->m_vecNames[known].m_id);
        return known;
    }
    // Only valid names are kept, so they are checked only when first seen.
    if (name.empty() || name.find('\0') != std::string_view::npos)
        return kNone;
    if (m_pFilter != nullptr && !m_pFilter->Keeps(name)) {
        m_passedOver.Insert(hash);
        return kPassedOverPosition;
    }
    // The schema takes a NUL-terminated string, which a view need not be; the check above ensures
    // that no NUL cuts the name short.
    std::string text(name);
    const std::int32_t id = m_schema.GetAttributeId(text.c_str());
    return Add(std::move(text), hash, id);
}
