#include "DecodeAttributes.h"

CDecodeAttributeIds::CDecodeAttributeIds(IQelSchemaAccessor2& schema)
    : m_nwSourceAddress(schema.GetAttributeId(kAttrNwSourceAddress)),
      m_nwDestAddress(schema.GetAttributeId(kAttrNwDestAddress)), m_ipProtocol(schema.GetAttributeId(kAttrIpProtocol)),
      m_ipSourceAddress(schema.GetAttributeId(kAttrIpSourceAddress)),
      m_ipDestAddress(schema.GetAttributeId(kAttrIpDestAddress)),
      m_udpSourcePort(schema.GetAttributeId(kAttrUdpSourcePort)),
      m_udpDestPort(schema.GetAttributeId(kAttrUdpDestPort)), m_udpSession(schema.GetAttributeId(kAttrUdpSession)),
      m_indication(schema.GetAttributeId(kAttrIndication)),
      m_a11MessageType(schema.GetAttributeId(kAttrA11MessageType)), m_a11Psi(schema.GetAttributeId(kAttrA11Psi)),
      m_ipSourceAddressUl(schema.GetAttributeId(kAttrIpSourceAddressUl)),
      m_ipDestAddressUl(schema.GetAttributeId(kAttrIpDestAddressUl)),
      m_ipSourceAddressDl(schema.GetAttributeId(kAttrIpSourceAddressDl)),
      m_ipDestAddressDl(schema.GetAttributeId(kAttrIpDestAddressDl)), m_greKey(schema.GetAttributeId(kAttrGreKey)),
      m_sipCallId(schema.GetAttributeId(kAttrSipCallId)), m_sipCSeq(schema.GetAttributeId(kAttrSipCSeq)),
      m_sipMethod(schema.GetAttributeId(kAttrSipMethod)), m_sipStatusCode(schema.GetAttributeId(kAttrSipStatusCode))
{
}
