// The attributes the decoder writes: one row each, with its schema name and the
// value kind it is written with. Everything else (the enum, the names, the IDs
// resolved for a decoder) follows from the rows.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "IQelSchemaAccessor2.h"
#include "QelRetVal.h"

// X(enumerator, schema name, type code, how a recording shows it)
#define QEL_DECODE_ATTRIBUTES(X)                                                                                       \
    /* Outermost IPv4 header: addresses, first octet most significant. */                                              \
    X(NwSourceAddress, "ATTR_ID_NW_SOURCE_ADDRESS", kQelTypeUInt32, kIpv4)                                             \
    X(NwDestAddress, "ATTR_ID_NW_DEST_ADDRESS", kQelTypeUInt32, kIpv4)                                                 \
    /* Innermost IPv4 header, with its total length. */                                                                \
    X(IpProtocol, "ATTR_ID_GPRS_IP_PROTOCOL", kQelTypeUInt8, kPlain)                                                   \
    X(IpSourceAddress, "ATTR_ID_GPRS_IP_SOURCE_ADDRESS", kQelTypeUInt32, kIpv4)                                        \
    X(IpDestAddress, "ATTR_ID_GPRS_IP_DEST_ADDRESS", kQelTypeUInt32, kIpv4)                                            \
    X(IpTotalLength, "ATTR_ID_GPRS_IP_TOTAL_LENGTH", kQelTypeUInt16, kPlain)                                           \
    /* Its UDP header, the flow's session value and the application-protocol indication. */                            \
    X(UdpSourcePort, "ATTR_ID_GPRS_UDP_SOURCEPORT", kQelTypeUInt16, kPlain)                                            \
    X(UdpDestPort, "ATTR_ID_GPRS_UDP_DESTINATIONPORT", kQelTypeUInt16, kPlain)                                         \
    X(UdpSession, "ATTR_ID_GPRS_UDP_SESSION", kQelTypeInt64, kPlain)                                                   \
    X(Indication, "ATTR_ID_INTERNET_PROT_INDICATION", kQelTypeInt16, kPlain)                                           \
    /* A11 registration: message type, session key, and the tunnel ends by the direction of the message. */            \
    X(A11MessageType, "ATTR_ID_A11_MESSAGE_TYPE", kQelTypeUInt8, kPlain)                                               \
    X(A11Psi, "ATTR_ID_A11_PSI", kQelTypeUInt32, kPlain)                                                               \
    /* Registration lifetime (request, reply), reply code, and the subscriber (MN ID) of the session extension. */     \
    X(A11Lifetime, "ATTR_ID_A11_LIFETIME", kQelTypeUInt16, kPlain)                                                     \
    X(A11ReplyCode, "ATTR_ID_A11_REPLY_CODE", kQelTypeUInt8, kPlain)                                                   \
    X(A11Subscriber, "ATTR_ID_A11_MN_ID", kQelTypeText, kPlain)                                                        \
    X(IpSourceAddressUl, "ATTR_ID_GPRS_IP_SOURCE_ADDRESS_UL", kQelTypeUInt32, kIpv4)                                   \
    X(IpDestAddressUl, "ATTR_ID_GPRS_IP_DEST_ADDRESS_UL", kQelTypeUInt32, kIpv4)                                       \
    X(IpSourceAddressDl, "ATTR_ID_GPRS_IP_SOURCE_ADDRESS_DL", kQelTypeUInt32, kIpv4)                                   \
    X(IpDestAddressDl, "ATTR_ID_GPRS_IP_DEST_ADDRESS_DL", kQelTypeUInt32, kIpv4)                                       \
    /* GRE key of the tunnel. */                                                                                       \
    X(GreKey, "ATTR_ID_GRE_KEY", kQelTypeUInt32, kPlain)                                                               \
    /* SIP: Call-ID text, CSeq number, method code (of the request, or of a response's CSeq), status code. */          \
    X(SipCallId, "ATTR_ID_SIP_CALL_ID", kQelTypeText, kPlain)                                                          \
    X(SipCSeq, "ATTR_SIP_CSEQ", kQelTypeUInt32, kPlain)                                                                \
    X(SipMethod, "ATTR_ID_SIP_REQUEST_METHOD_TYPE", kQelTypeUInt32, kPlain)                                            \
    X(SipStatusCode, "ATTR_ID_SIP_RESPONSE_STATUS_CODE", kQelTypeUInt32, kPlain)                                       \
    /* SIP: the From and To URIs, and the Reason header's text. */                                                     \
    X(SipFrom, "ATTR_ID_SIP_FROM_URI", kQelTypeText, kPlain)                                                           \
    X(SipTo, "ATTR_ID_SIP_TO_URI", kQelTypeText, kPlain)                                                               \
    X(SipReason, "ATTR_ID_SIP_REASON", kQelTypeText, kPlain)

enum class EDecodeAttribute : std::size_t {
#define QEL_DECODE_ATTRIBUTE_ENUM(name, schemaName, typeCode, form) k##name,
    QEL_DECODE_ATTRIBUTES(QEL_DECODE_ATTRIBUTE_ENUM)
#undef QEL_DECODE_ATTRIBUTE_ENUM
        kCount
};

constexpr std::size_t kDecodeAttributeCount = static_cast<std::size_t>(EDecodeAttribute::kCount);

// How a recording shows a value: as its type code's kind, or a u32 as a dotted IPv4 address.
enum class EDecodeValueForm { kPlain, kIpv4 };

struct CDecodeAttribute {
    const char* m_name;
    std::uint32_t m_typeCode;
    EDecodeValueForm m_form;
};

constexpr CDecodeAttribute kDecodeAttributes[kDecodeAttributeCount] = {
#define QEL_DECODE_ATTRIBUTE_ROW(name, schemaName, typeCode, form) {schemaName, typeCode, EDecodeValueForm::form},
    QEL_DECODE_ATTRIBUTES(QEL_DECODE_ATTRIBUTE_ROW)
#undef QEL_DECODE_ATTRIBUTE_ROW
};

constexpr const CDecodeAttribute& DecodeAttributeRow(EDecodeAttribute attribute)
{
    return kDecodeAttributes[static_cast<std::size_t>(attribute)];
}

constexpr const char* DecodeAttributeName(EDecodeAttribute attribute) { return DecodeAttributeRow(attribute).m_name; }

// The IDs of every decoder attribute, resolved once through a schema.
class CDecodeAttributeIds {
public:
    explicit CDecodeAttributeIds(IQelSchemaAccessor2& schema);

    std::int32_t operator[](EDecodeAttribute attribute) const { return m_ids[static_cast<std::size_t>(attribute)]; }

private:
    std::array<std::int32_t, kDecodeAttributeCount> m_ids;
};
