/*
 * Turns attribute names into IDs through the host's schema and copies resolved ID lists into a
 * requirement record, which takes whatever numbers the arrays hold, so resolving has to come
 * first.
 */
#include "AttributeTable.h"

#include "IQelSchemaAccessor2.h"
#include "ListenerRequirements.h"

void ResolveAttributeIds(const char* const* names, std::int32_t* ids, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        ids[i] = GetSchemaDefsDynamic()->GetAttributeId(names[i]);
}

bool FillRequirementRecord(ListenerRequirements& requirements, const std::int32_t* inputs, std::size_t inputCount,
                           const std::int32_t* outputs, std::size_t outputCount, const std::int32_t* getValue2,
                           std::size_t getValue2Count)
{
    // Only the inputs are tested, so an empty input list never marks the record as filled.
    if (!requirements.m_setInputs.empty())
        return false;
    requirements.m_setInputs.insert(inputs, inputs + inputCount);
    requirements.m_setOutputs.insert(outputs, outputs + outputCount);
    // A set keeps one copy of an ID inserted twice.
    requirements.m_setGetValue2Inputs.insert(getValue2, getValue2 + getValue2Count);
    return true;
}
