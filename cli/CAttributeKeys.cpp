#include "CAttributeKeys.h"

#include "CSchema.h"
#include "JsonText.h"

CAttributeKeys::CAttributeKeys(const CSchema& schema) : m_schema(schema) {}

const std::string& CAttributeKeys::Quoted(std::int32_t id)
{
    std::string& cached = m_quoted[id];
    if (!cached.empty())
        return cached;
    const char* name = m_schema.GetAttributeName(id);
    if (name == nullptr) {
        // The schema may give this ID a name later, so it is not cached.
        m_strUnknown = JsonString("#" + std::to_string(id));
        return m_strUnknown;
    }
    cached = JsonString(name);
    return cached;
}
