// The attributes the decoder writes, by their schema names, and their IDs.
#pragma once

#include <cstdint>

#include "IQelSchemaAccessor2.h"

// Outermost IPv4 header (unsigned 32-bit, first octet most significant).
constexpr const char* kAttrNwSourceAddress = "ATTR_ID_NW_SOURCE_ADDRESS";
constexpr const char* kAttrNwDestAddress = "ATTR_ID_NW_DEST_ADDRESS";
// Innermost IPv4 header: unsigned 8-bit protocol, unsigned 32-bit addresses.
constexpr const char* kAttrIpProtocol = "ATTR_ID_GPRS_IP_PROTOCOL";
constexpr const char* kAttrIpSourceAddress = "ATTR_ID_GPRS_IP_SOURCE_ADDRESS";
constexpr const char* kAttrIpDestAddress = "ATTR_ID_GPRS_IP_DEST_ADDRESS";
// Its UDP header (unsigned 16-bit), session value (signed 64-bit), indication (signed 16-bit).
constexpr const char* kAttrUdpSourcePort = "ATTR_ID_GPRS_UDP_SOURCEPORT";
constexpr const char* kAttrUdpDestPort = "ATTR_ID_GPRS_UDP_DESTINATIONPORT";
constexpr const char* kAttrUdpSession = "ATTR_ID_GPRS_UDP_SESSION";
constexpr const char* kAttrIndication = "ATTR_ID_INTERNET_PROT_INDICATION";
// A11: unsigned 8-bit type, unsigned 32-bit key and tunnel-end addresses.
constexpr const char* kAttrA11MessageType = "ATTR_ID_A11_MESSAGE_TYPE";
constexpr const char* kAttrA11Psi = "ATTR_ID_A11_PSI";
constexpr const char* kAttrIpSourceAddressUl = "ATTR_ID_GPRS_IP_SOURCE_ADDRESS_UL";
constexpr const char* kAttrIpDestAddressUl = "ATTR_ID_GPRS_IP_DEST_ADDRESS_UL";
constexpr const char* kAttrIpSourceAddressDl = "ATTR_ID_GPRS_IP_SOURCE_ADDRESS_DL";
constexpr const char* kAttrIpDestAddressDl = "ATTR_ID_GPRS_IP_DEST_ADDRESS_DL";
// GRE (unsigned 32-bit).
constexpr const char* kAttrGreKey = "ATTR_ID_GRE_KEY";
// SIP: text Call-ID, unsigned 32-bit CSeq number, method code and status code.
constexpr const char* kAttrSipCallId = "ATTR_ID_SIP_CALL_ID";
constexpr const char* kAttrSipCSeq = "ATTR_SIP_CSEQ";
constexpr const char* kAttrSipMethod = "ATTR_ID_SIP_REQUEST_METHOD_TYPE";
constexpr const char* kAttrSipStatusCode = "ATTR_ID_SIP_RESPONSE_STATUS_CODE";

struct CDecodeAttributeIds {
    explicit CDecodeAttributeIds(IQelSchemaAccessor2& schema);

    std::int32_t m_nwSourceAddress;
    std::int32_t m_nwDestAddress;
    std::int32_t m_ipProtocol;
    std::int32_t m_ipSourceAddress;
    std::int32_t m_ipDestAddress;
    std::int32_t m_udpSourcePort;
    std::int32_t m_udpDestPort;
    std::int32_t m_udpSession;
    std::int32_t m_indication;
    std::int32_t m_a11MessageType;
    std::int32_t m_a11Psi;
    std::int32_t m_ipSourceAddressUl;
    std::int32_t m_ipDestAddressUl;
    std::int32_t m_ipSourceAddressDl;
    std::int32_t m_ipDestAddressDl;
    std::int32_t m_greKey;
    std::int32_t m_sipCallId;
    std::int32_t m_sipCSeq;
    std::int32_t m_sipMethod;
    std::int32_t m_sipStatusCode;
};
