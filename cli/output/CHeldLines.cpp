#include "output/CHeldLines.h"

#include <cstring>

#include "JsonText.h"
#include "QelRetValAccess.h"

void CHeldLines::AddMember(const std::string& key, const QelRetVal* elements, std::size_t count, bool asArray)
{
    // A line shows element 0 alone of an attribute not shown as an array.
    const std::size_t shown = asArray || count == 0 ? count : 1;
    for (std::size_t index = 0; index < shown; ++index) {
        const QelRetVal& record = elements[index];
        CValue& value = m_vecValues.emplace_back();
        std::memcpy(value.m_value, record.value, sizeof value.m_value);
        value.m_status = record.status;
        value.m_typeCode = record.typeCode;
        value.m_textOffset = m_strText.size();
        value.m_textLength = 0;
        if (record.typeCode == kQelTypeText && record.IsPresent()) {
            const char* text = QelRetValAccess::TextPointer(record);
            if (text != nullptr) {
                value.m_textLength = QelRetValAccess::TextLength(record);
                m_strText.append(text, value.m_textLength);
            }
        }
    }
    m_vecMembers.push_back(CMember{&key, m_vecValues.size(), asArray});
    m_vecMessages.back().m_endMember = m_vecMembers.size();
}

void CHeldLines::AppendValue(CTextBuffer& out, const CValue& value, bool int64AsString) const
{
    if (value.m_typeCode == kQelTypeText && value.m_status == kQelStatusOk) {
        AppendJsonString(out, std::string_view(m_strText.data() + value.m_textOffset, value.m_textLength));
        return;
    }
    // Any other kind holds no text to own: a record of the same bits prints it.
    QelRetVal record;
    record.typeCode = value.m_typeCode == kQelTypeText ? kQelTypeInt32 : value.m_typeCode;
    record.status = value.m_status;
    std::memcpy(record.value, value.m_value, sizeof record.value);
    AppendRecordValue(out, record, int64AsString);
}
