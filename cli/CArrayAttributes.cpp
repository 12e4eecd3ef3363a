/*
 * Remembers per attribute ID whether the schema calls it an array, so the schema is asked once for
 * each.
 */
#include "CArrayAttributes.h"

#include "CDataState.h"
#include "CSchema.h"

CArrayAttributes::CArrayAttributes(CSchema& schema) : m_schema(schema) {}

bool CArrayAttributes::IsArray(std::int32_t id)
{
    EKnown& known = m_known[id];
    if (known == kNotAsked)
        known = m_schema.IsArray(id) ? kArray : kScalar;
    return known == kArray;
}

bool CArrayAttributes::IsShownAsArray(const CDataState& state, std::int32_t id)
{
    return state.ElementCount(id) > 1 || IsArray(id);
}

void CArrayAttributes::Mark(std::int32_t id)
{
    EKnown& known = m_known[id];
    if (known == kArray)
        return;
    // Schema and cache change together, or an ID already cached as scalar would stay one here.
    m_schema.MarkArray(id);
    known = kArray;
}
