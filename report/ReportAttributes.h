// The attributes the session report reads, one row each: the decoder's by their
// decoder row, the listeners' writes by their schema name. The report only reads.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "DecodeAttributes.h"

#define QEL_REPORT_DECODED(name) DecodeAttributeName(EDecodeAttribute::k##name)

// X(enumerator, schema name, when the report reads it): kWithCallId for what only a message with
// a Call-ID (a text) has read, as the SIP report returns at once from one without; the copy for
// the report's thread leaves those out of any other message.
#define QEL_REPORT_ATTRIBUTES(X)                                                                                       \
    X(NwSourceAddress, QEL_REPORT_DECODED(NwSourceAddress), kAlways)                                                   \
    X(NwDestAddress, QEL_REPORT_DECODED(NwDestAddress), kAlways)                                                       \
    X(IpProtocol, QEL_REPORT_DECODED(IpProtocol), kWithCallId)                                                         \
    X(IpSourceAddress, QEL_REPORT_DECODED(IpSourceAddress), kAlways)                                                   \
    X(IpDestAddress, QEL_REPORT_DECODED(IpDestAddress), kWithCallId)                                                   \
    X(IpLength, QEL_REPORT_DECODED(IpTotalLength), kAlways)                                                            \
    X(UdpSourcePort, QEL_REPORT_DECODED(UdpSourcePort), kWithCallId)                                                   \
    X(UdpDestPort, QEL_REPORT_DECODED(UdpDestPort), kWithCallId)                                                       \
    X(Indication, QEL_REPORT_DECODED(Indication), kAlways)                                                             \
    X(A11MessageType, QEL_REPORT_DECODED(A11MessageType), kAlways)                                                     \
    X(A11Psi, QEL_REPORT_DECODED(A11Psi), kAlways)                                                                     \
    X(A11Lifetime, QEL_REPORT_DECODED(A11Lifetime), kAlways)                                                           \
    X(A11ReplyCode, QEL_REPORT_DECODED(A11ReplyCode), kAlways)                                                         \
    X(A11Subscriber, QEL_REPORT_DECODED(A11Subscriber), kAlways)                                                       \
    X(IpSourceAddressUl, QEL_REPORT_DECODED(IpSourceAddressUl), kAlways)                                               \
    X(IpDestAddressUl, QEL_REPORT_DECODED(IpDestAddressUl), kAlways)                                                   \
    X(IpSourceAddressDl, QEL_REPORT_DECODED(IpSourceAddressDl), kAlways)                                               \
    X(IpDestAddressDl, QEL_REPORT_DECODED(IpDestAddressDl), kAlways)                                                   \
    X(GreKey, QEL_REPORT_DECODED(GreKey), kAlways)                                                                     \
    X(SipCallId, QEL_REPORT_DECODED(SipCallId), kAlways)                                                               \
    X(SipCSeq, QEL_REPORT_DECODED(SipCSeq), kWithCallId)                                                               \
    X(SipMethod, QEL_REPORT_DECODED(SipMethod), kWithCallId)                                                           \
    X(SipStatusCode, QEL_REPORT_DECODED(SipStatusCode), kWithCallId)                                                   \
    X(SipFrom, QEL_REPORT_DECODED(SipFrom), kWithCallId)                                                               \
    X(SipTo, QEL_REPORT_DECODED(SipTo), kWithCallId)                                                                   \
    X(SipReason, QEL_REPORT_DECODED(SipReason), kWithCallId)                                                           \
    /* What the tracker writes: direction, session IDs, a new task's ID. */                                            \
    X(IpDir, "ATTR_ID_IP_DIR", kAlways)                                                                                \
    X(SipSessionId, "ATTR_ID_SIP_SESSION_ID", kWithCallId)                                                             \
    X(ApplicationSessionId, "ATTR_ID_APPLAY_SERV_SESS_ID", kWithCallId)                                                \
    X(NewTaskId, "ATTR_ID_CDMA_PTT_NEW_TASK_SESSION_ID", kWithCallId)                                                  \
    /* What the neighbour listener writes: the unique-PN lists. */                                                     \
    X(CdmaUniquePns, "ATTR_ID_ARRAY_CDMA_Unique_PN_List", kAlways)                                                     \
    X(EvdoUniquePns, "ATTR_ID_ARRAY_EVDO_Unique_PN_List", kAlways)

enum class EReportAttribute : std::size_t {
#define QEL_REPORT_ATTRIBUTE_ENUM(name, schemaName, when) k##name,
    QEL_REPORT_ATTRIBUTES(QEL_REPORT_ATTRIBUTE_ENUM)
#undef QEL_REPORT_ATTRIBUTE_ENUM
        kCount
};

constexpr std::size_t kReportAttributeCount = static_cast<std::size_t>(EReportAttribute::kCount);

// When the report reads an attribute (the table's third column).
enum class EReportReading : std::uint8_t { kAlways, kWithCallId };

constexpr EReportReading ReportReadingOf(EReportAttribute attribute)
{
    constexpr EReportReading kReadings[kReportAttributeCount] = {
#define QEL_REPORT_ATTRIBUTE_READING(name, schemaName, when) EReportReading::when,
        QEL_REPORT_ATTRIBUTES(QEL_REPORT_ATTRIBUTE_READING)
#undef QEL_REPORT_ATTRIBUTE_READING
    };
    return kReadings[static_cast<std::size_t>(attribute)];
}

// The schema name of a report attribute.
const char* ReportAttributeName(EReportAttribute attribute);

class IQelSchemaAccessor2;

// The IDs of the report's attributes, resolved once through a schema, and the way back:
// which report attribute an ID is, for walking only what a message holds.
class CReportAttributeIds {
public:
    explicit CReportAttributeIds(IQelSchemaAccessor2& schema);

    std::int32_t operator[](EReportAttribute attribute) const { return m_ids[static_cast<std::size_t>(attribute)]; }
    // The report attribute of an ID; kCount for one the report does not read.
    EReportAttribute AttributeOf(std::int32_t id) const
    {
        return static_cast<std::uint32_t>(id) < m_vecAttributes.size()
                   ? static_cast<EReportAttribute>(m_vecAttributes[static_cast<std::uint32_t>(id)])
                   : EReportAttribute::kCount;
    }
    // The same table whole, for a loop that keeps it in registers (each byte an EReportAttribute).
    const std::uint8_t* AttributeTable(std::size_t& size) const
    {
        size = m_vecAttributes.size();
        return m_vecAttributes.data();
    }
    // The next report attribute of the same ID (names a schema made aliases); kCount for none.
    EReportAttribute NextOfSameId(EReportAttribute attribute) const
    {
        return m_sameId[static_cast<std::size_t>(attribute)];
    }

private:
    std::array<std::int32_t, kReportAttributeCount> m_ids;
    std::vector<std::uint8_t> m_vecAttributes; // EReportAttribute by ID, up to the largest of the report's
    std::array<EReportAttribute, kReportAttributeCount> m_sameId;
};
