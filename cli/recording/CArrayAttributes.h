// Which attributes print as JSON arrays: those the schema knows as arrays and
// those an input gave as a JSON array. Marks go through here, so the answers
// can be kept: the schema's own lookup is too slow for every written attribute.
#pragma once

#include <cstdint>

#include "CAttributeIdTable.h"
#include "CDataState.h"

class CSchema;

class CArrayAttributes {
public:
    explicit CArrayAttributes(CSchema& schema);

    bool IsArray(std::int32_t id)
    {
        const EKnown known = m_known[id];
        return known == kNotAsked ? AskSchema(id) : known == kArray;
    }
    // Whether a message's attribute prints as a JSON array: one known as an array, or one
    // holding several elements. Inline: every attribute of every output line asks.
    bool IsShownAsArray(const CDataState& state, std::int32_t id) { return state.ElementCount(id) > 1 || IsArray(id); }
    // Whether Mark made the attribute an array. Apart from the answers IsArray keeps, so that
    // threads may ask while another writes lines: only Mark changes it.
    bool IsMarked(std::int32_t id) const
    {
        const std::uint8_t* marked = m_marked.Find(id);
        return marked != nullptr && *marked != 0;
    }
    // Makes the attribute an array, in the schema too.
    void Mark(std::int32_t id);

private:
    enum EKnown : std::uint8_t { kNotAsked, kScalar, kArray };

    // Keeps the schema's answer.
    bool AskSchema(std::int32_t id);

    CSchema& m_schema;
    CAttributeIdTable<EKnown> m_known;
    CAttributeIdTable<std::uint8_t> m_marked; // 1 once marked (not bool: the table is a vector)
};
