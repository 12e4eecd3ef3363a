// Attribute IDs to their names as JSON strings, ready to print. A name the
// schema does not know prints as "#ID". The texts given stay where they are and
// unchanged, so that lines held to be formatted on other threads may point at them.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "CAttributeIdTable.h"

class CSchema;

class CAttributeKeys {
public:
    explicit CAttributeKeys(const CSchema& schema);

    // The quoted, escaped name of `id`.
    const std::string& Quoted(std::int32_t id) { return Keys(id).m_strQuoted; }
    // `, "NAME": `, the name as a further member of an object.
    const std::string& Member(std::int32_t id) { return Keys(id).m_strMember; }
    // Member(id) when it is final, the schema's name of `id`, else null: the text a caller may keep.
    const std::string* KeptMember(std::int32_t id)
    {
        const std::string& member = Member(id);
        const CKeys* known = m_keys.Find(id);
        return known != nullptr && &known->m_strMember == &member ? &member : nullptr;
    }

private:
    struct CKeys {
        std::string m_strQuoted; // empty until first asked
        std::string m_strMember;
    };

    const CKeys& Keys(std::int32_t id)
    {
        const CKeys& keys = m_keys[id];
        return keys.m_strQuoted.empty() ? FirstKeys(id) : keys;
    }
    // An ID the schema does not know is asked again each time, as the schema may give it a
    // name later; its "#ID" keys are kept apart.
    const CKeys& FirstKeys(std::int32_t id);

    const CSchema& m_schema;
    CAttributeIdTable<CKeys> m_keys;
    std::unordered_map<std::int32_t, CKeys> m_mapUnknown;
};
