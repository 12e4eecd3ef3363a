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
    // Whether the attribute was marked an array (by Mark, or by the schema when asked);
    // changes nothing, for threads that read the answers while none is added.
    bool IsMarked(std::int32_t id) const
    {
        const EKnown* known = m_known.Find(id);
        return known != nullptr && *known == kArray;
    }
    // Makes the attribute an array, in the schema too.
    void Mark(std::int32_t id);

private:
    enum EKnown : std::uint8_t { kNotAsked, kScalar, kArray };

    // Keeps the schema's answer.
    bool AskSchema(std::int32_t id);

    CSchema& m_schema;
    CAttributeIdTable<EKnown> m_known;
};
