#include "run/CUnreadNames.h"

#include <string>

#include "CSchema.h"
#include "JsonText.h"

CUnreadNames::CUnreadNames(const CSchema& schema, std::function<void(std::string_view)> report)
    : m_schema(schema), m_report(std::move(report))
{
}

bool CUnreadNames::Keeps(std::string_view name)
{
    // Every name that is read has its ID by now, so an unknown name is not read.
    const std::int32_t id = m_schema.FindAttributeId(std::string(name));
    if (id != kQelNoAttribute && m_known[id] != 0)
        return true;
    if (++m_count <= kNamedMost)
        m_report("attribute " + JsonString(name) + " is not read by any listener");
    return false;
}
