// The attributes the session report reads, one row each: the decoder's by their
// decoder row, the listeners' writes by their schema name. The report only reads.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "DecodeAttributes.h"

#define QEL_REPORT_DECODED(name) DecodeAttributeName(EDecodeAttribute::k##name)

// X(enumerator, schema name)
#define QEL_REPORT_ATTRIBUTES(X)                                                                                       \
    X(NwSourceAddress, QEL_REPORT_DECODED(NwSourceAddress))                                                            \
    X(NwDestAddress, QEL_REPORT_DECODED(NwDestAddress))                                                                \
    X(IpProtocol, QEL_REPORT_DECODED(IpProtocol))                                                                      \
    X(IpSourceAddress, QEL_REPORT_DECODED(IpSourceAddress))                                                            \
    X(IpDestAddress, QEL_REPORT_DECODED(IpDestAddress))                                                                \
    X(IpLength, QEL_REPORT_DECODED(IpTotalLength))                                                                     \
    X(UdpSourcePort, QEL_REPORT_DECODED(UdpSourcePort))                                                                \
    X(UdpDestPort, QEL_REPORT_DECODED(UdpDestPort))                                                                    \
    X(Indication, QEL_REPORT_DECODED(Indication))                                                                      \
    X(A11MessageType, QEL_REPORT_DECODED(A11MessageType))                                                              \
    X(A11Psi, QEL_REPORT_DECODED(A11Psi))                                                                              \
    X(A11Lifetime, QEL_REPORT_DECODED(A11Lifetime))                                                                    \
    X(A11ReplyCode, QEL_REPORT_DECODED(A11ReplyCode))                                                                  \
    X(A11Subscriber, QEL_REPORT_DECODED(A11Subscriber))                                                                \
    X(IpSourceAddressUl, QEL_REPORT_DECODED(IpSourceAddressUl))                                                        \
    X(IpDestAddressUl, QEL_REPORT_DECODED(IpDestAddressUl))                                                            \
    X(IpSourceAddressDl, QEL_REPORT_DECODED(IpSourceAddressDl))                                                        \
    X(IpDestAddressDl, QEL_REPORT_DECODED(IpDestAddressDl))                                                            \
    X(GreKey, QEL_REPORT_DECODED(GreKey))                                                                              \
    X(SipCallId, QEL_REPORT_DECODED(SipCallId))                                                                        \
    X(SipCSeq, QEL_REPORT_DECODED(SipCSeq))                                                                            \
    X(SipMethod, QEL_REPORT_DECODED(SipMethod))                                                                        \
    X(SipStatusCode, QEL_REPORT_DECODED(SipStatusCode))                                                                \
    X(SipFrom, QEL_REPORT_DECODED(SipFrom))                                                                            \
    X(SipTo, QEL_REPORT_DECODED(SipTo))                                                                                \
    X(SipReason, QEL_REPORT_DECODED(SipReason))                                                                        \
    /* What the tracker writes: direction, session IDs, a new task's ID. */                                            \
    X(IpDir, "ATTR_ID_IP_DIR")                                                                                         \
    X(SipSessionId, "ATTR_ID_SIP_SESSION_ID")                                                                          \
    X(ApplicationSessionId, "ATTR_ID_APPLAY_SERV_SESS_ID")                                                             \
    X(NewTaskId, "ATTR_ID_CDMA_PTT_NEW_TASK_SESSION_ID")                                                               \
    /* What the neighbour listener writes: the unique-PN lists. */                                                     \
    X(CdmaUniquePns, "ATTR_ID_ARRAY_CDMA_Unique_PN_List")                                                              \
    X(EvdoUniquePns, "ATTR_ID_ARRAY_EVDO_Unique_PN_List")

enum class EReportAttribute : std::size_t {
#define QEL_REPORT_ATTRIBUTE_ENUM(name, schemaName) k##name,
    QEL_REPORT_ATTRIBUTES(QEL_REPORT_ATTRIBUTE_ENUM)
#undef QEL_REPORT_ATTRIBUTE_ENUM
        kCount
};

constexpr std::size_t kReportAttributeCount = static_cast<std::size_t>(EReportAttribute::kCount);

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
