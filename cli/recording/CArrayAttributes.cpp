/*
 * Fills the tables of answers and marks that the header's inline checks read.
 */
#include "recording/CArrayAttributes.h"

#include "CSchema.h"

CArrayAttributes::CArrayAttributes(CSchema& schema) : m_schema(schema) {}

bool CArrayAttributes::AskSchema(std::int32_t id)
{
    const bool isArray = m_schema.IsArray(id);
    m_known[id] = isArray ? kArray : kScalar;
    return isArray;
}

void CArrayAttributes::Mark(std::int32_t id)
{
    // Set before the early return: an array the schema already knew must count as marked too.
    m_marked[id] = 1;
    EKnown& known = m_known[id];
    if (known == kArray)
        return;
    m_schema.MarkArray(id);
    known = kArray;
}
