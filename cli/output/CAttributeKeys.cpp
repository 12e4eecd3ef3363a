/*
 * Builds the printed forms of an attribute's name when they are first asked for and keeps them,
 * apart from the names the schema knows until it supplies one.
 */
#include "output/CAttributeKeys.h"

#include "CSchema.h"
#include "JsonText.h"

namespace {

void Fill(std::string& quoted, std::string& member, const std::string& name)
{
    quoted = JsonString(name);
    member = ", " + quoted + ": ";
}

} // namespace

CAttributeKeys::CAttributeKeys(const CSchema& schema) : m_schema(schema) {}

const CAttributeKeys::CKeys& CAttributeKeys::FirstKeys(std::int32_t id)
{
    CKeys& keys = m_keys[id];
    const char* name = m_schema.GetAttributeName(id);
    if (name == nullptr) {
        // The slot in m_keys stays empty, so Keys comes back here next time; until then ID 7
        // prints as "#7".
        CKeys& unknown = m_mapUnknown[id];
        if (unknown.m_strQuoted.empty())
            Fill(unknown.m_strQuoted, unknown.m_strMember, "#" + std::to_string(id));
        return unknown;
    }
    Fill(keys.m_strQuoted, keys.m_strMember, name);
    return keys;
}
