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
        Fill(m_unknown.m_strQuoted, m_unknown.m_strMember, "#" + std::to_string(id));
        return m_unknown;
    }
    Fill(keys.m_strQuoted, keys.m_strMember, name);
    return keys;
}
