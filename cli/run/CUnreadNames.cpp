#include "run/CUnreadNames.h"

#include <string>

#include "JsonText.h"

CUnreadNames::CUnreadNames(std::function<void(std::string_view)> report) : m_report(std::move(report)) {}

void CUnreadNames::OnNewName(std::string_view name, std::int32_t id)
{
    if (m_known[id] != 0)
        return;
    if (++m_count <= kNamedMost)
        m_report("attribute " + JsonString(name) + " is not read by any listener");
}
