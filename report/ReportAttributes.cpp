#include "ReportAttributes.h"

#include "IQelSchemaAccessor2.h"

namespace {

constexpr const char* kNames[kReportAttributeCount] = {
#define QEL_REPORT_ATTRIBUTE_NAME(name, schemaName) schemaName,
    QEL_REPORT_ATTRIBUTES(QEL_REPORT_ATTRIBUTE_NAME)
#undef QEL_REPORT_ATTRIBUTE_NAME
};

} // namespace

CReportAttributeIds::CReportAttributeIds(IQelSchemaAccessor2& schema)
{
    for (std::size_t i = 0; i < kReportAttributeCount; ++i)
        m_ids[i] = schema.GetAttributeId(kNames[i]);
}
