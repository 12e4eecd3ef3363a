// Attribute IDs to their names as JSON strings, ready to print. A name the
// schema does not know prints as "#ID".
#pragma once

#include <cstdint>
#include <string>

#include "CAttributeIdTable.h"

class CSchema;

class CAttributeKeys {
public:
    explicit CAttributeKeys(const CSchema& schema);

    // The quoted, escaped name of `id`; valid until the next call.
    const std::string& Quoted(std::int32_t id) { return Keys(id).m_strQuoted; }
    // `, "NAME": `, the name as a further member of an object; valid until the next call.
    const std::string& Member(std::int32_t id) { return Keys(id).m_strMember; }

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
    // An ID the schema does not know is not kept, as the schema may give it a name later.
    const CKeys& FirstKeys(std::int32_t id);

    const CSchema& m_schema;
    CAttributeIdTable<CKeys> m_keys;
    CKeys m_unknown;
};
