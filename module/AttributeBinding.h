// Resolution of a listener unit's attribute names to IDs, and the requirement
// record every listener fills from its resolved lists.
#pragma once

#include <cstddef>
#include <cstdint>

struct ListenerRequirements;

// Resolves `count` names in order, asking the host for its schema accessor afresh for each one.
// Whatever the schema answers is stored unchecked.
void ResolveAttributeIds(const char* const* names, std::int32_t* ids, std::size_t count);

// One unit's names and the module-wide variables that receive their IDs: every
// attribute the unit uses, then its input-ID and output-ID lists, each resolved
// by lookups of their own.
struct CUnitBinding {
    const char* const* m_attributeNames;
    std::int32_t* m_attributeIds;
    std::size_t m_attributeCount;
    const char* const* m_inputNames;
    std::int32_t* m_inputIds;
    std::size_t m_inputCount;
    const char* const* m_outputNames;
    std::int32_t* m_outputIds;
    std::size_t m_outputCount;

    // Resolves the attribute IDs, then the input list, then the output list.
    void Resolve() const;
    // Fills an empty record's inputs and outputs from the lists; false when the inputs were already filled.
    bool FillRequirements(ListenerRequirements& requirements) const;
};
