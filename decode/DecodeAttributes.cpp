/*
 * Resolves each attribute row's schema name to its ID, in row order.
 */
#include "DecodeAttributes.h"

CDecodeAttributeIds::CDecodeAttributeIds(IQelSchemaAccessor2& schema)
{
    for (std::size_t i = 0; i < kDecodeAttributeCount; ++i)
        m_ids[i] = schema.GetAttributeId(kDecodeAttributes[i].m_name);
}
