/*
 * Looks up a unit's IDs through the pointers in its binding and copies the input and output lists
 * into a requirement record; Resolve has to run before FillRequirements.
 */
#include "AttributeBinding.h"

#include "IQelSchemaAccessor2.h"
#include "ListenerRequirements.h"

void ResolveAttributeIds(const char* const* names, std::int32_t* ids, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        ids[i] = GetSchemaDefsDynamic()->GetAttributeId(names[i]);
}

// Const covers the pointers only; the arrays they point at are written.
void CUnitBinding::Resolve() const
{
    ResolveAttributeIds(m_attributeNames, m_attributeIds, m_attributeCount);
    ResolveAttributeIds(m_inputNames, m_inputIds, m_inputCount);
    ResolveAttributeIds(m_outputNames, m_outputIds, m_outputCount);
}

bool CUnitBinding::FillRequirements(ListenerRequirements& requirements) const
{
    if (!requirements.m_setInputs.empty())
        return false;
    requirements.m_setInputs.insert(m_inputIds, m_inputIds + m_inputCount);
    requirements.m_setOutputs.insert(m_outputIds, m_outputIds + m_outputCount);
    // The GetValue2 set is left as it was.
    return true;
}
