// The tracker's attributes, one row each in the order their IDs are resolved
// at load: what it reads and writes, and where each stands in its input-ID
// list, its output-ID list and among the inserts into its GetValue2 set.
#pragma once

#include <cstddef>
#include <cstdint>

#include "AttributeTable.h"

// X(enumerator, name, input position, output position, GetValue2 insert, second insert)
#define QEL_PTT_ATTRIBUTES(X)                                                                                          \
    X(IpDir, "ATTR_ID_IP_DIR", 15, 0, 0, 0)                                                                            \
    X(GprsIpProtocol, "ATTR_ID_GPRS_IP_PROTOCOL", 6, 0, 0, 0)                                                          \
    X(InternetProtIndication, "ATTR_ID_INTERNET_PROT_INDICATION", 14, 0, 0, 0)                                         \
    X(ApplayServSessProt, "ATTR_ID_APPLAY_SERV_SESS_PROT", 0, 2, 0, 0)                                                 \
    X(GprsUdpSession, "ATTR_ID_GPRS_UDP_SESSION", 11, 0, 0, 0)                                                         \
    X(ApplayServSessId, "ATTR_ID_APPLAY_SERV_SESS_ID", 0, 1, 0, 0)                                                     \
    X(CdmaPttNewTaskSessionId, "ATTR_ID_CDMA_PTT_NEW_TASK_SESSION_ID", 0, 3, 0, 0)                                     \
    X(GprsUdpSourcePort, "ATTR_ID_GPRS_UDP_SOURCEPORT", 12, 0, 0, 0)                                                   \
    X(GprsUdpDestinationPort, "ATTR_ID_GPRS_UDP_DESTINATIONPORT", 10, 0, 0, 0)                                         \
    X(GprsIpSourceAddress, "ATTR_ID_GPRS_IP_SOURCE_ADDRESS", 7, 0, 0, 0)                                               \
    X(GprsIpDestAddress, "ATTR_ID_GPRS_IP_DEST_ADDRESS", 3, 0, 0, 0)                                                   \
    X(A11Psi, "ATTR_ID_A11_PSI", 2, 0, 0, 0)                                                                           \
    X(A11MessageType, "ATTR_ID_A11_MESSAGE_TYPE", 1, 0, 0, 0)                                                          \
    X(GprsIpSourceAddressUl, "ATTR_ID_GPRS_IP_SOURCE_ADDRESS_UL", 9, 0, 0, 0)                                          \
    X(GprsIpDestAddressUl, "ATTR_ID_GPRS_IP_DEST_ADDRESS_UL", 5, 0, 0, 0)                                              \
    X(GprsIpSourceAddressDl, "ATTR_ID_GPRS_IP_SOURCE_ADDRESS_DL", 8, 0, 0, 0)                                          \
    X(GprsIpDestAddressDl, "ATTR_ID_GPRS_IP_DEST_ADDRESS_DL", 4, 0, 0, 0)                                              \
    X(GreKey, "ATTR_ID_GRE_KEY", 13, 0, 0, 0)                                                                          \
    X(NwSourceAddress, "ATTR_ID_NW_SOURCE_ADDRESS", 17, 0, 0, 0)                                                       \
    X(NwDestAddress, "ATTR_ID_NW_DEST_ADDRESS", 16, 0, 0, 0)                                                           \
    /* Read only through GetValue2, yet listed among the inputs. */                                                    \
    X(SipRequestMethodType, "ATTR_ID_SIP_REQUEST_METHOD_TYPE", 19, 0, 1, 3)                                            \
    X(SipResponseStatusCode, "ATTR_ID_SIP_RESPONSE_STATUS_CODE", 20, 0, 4, 0)                                          \
    X(SipCallId, "ATTR_ID_SIP_CALL_ID", 18, 0, 0, 0)                                                                   \
    X(SipSessionId, "ATTR_ID_SIP_SESSION_ID", 0, 5, 5, 0)                                                              \
    X(SipCseq, "ATTR_SIP_CSEQ", 0, 0, 2, 6)                                                                            \
    X(InternetApplication, "ATTR_ID_INTERNET_APPLICATION", 0, 4, 0, 0)

// Numbers the attributes from 0 in the order of the rows above: kPttIpDir is 0, kPttGprsIpProtocol
// is 1 and kPttInternetApplication is 25. An enumerator is therefore an index into the row table
// and the resolved IDs, not an attribute ID itself. Moving a row renumbers its neighbours, which
// stays consistent because the table is made from the same list.
enum EPttAttribute : std::size_t {
// Uses the first macro argument alone and pastes it behind the prefix, so IpDir becomes kPttIpDir;
// the positions play no part in the numbering.
#define QEL_PTT_ATTRIBUTE_ENUM(enumerator, name, input, output, insert1, insert2) kPtt##enumerator,
    // Each expansion ends in a comma, so the count can follow as the last enumerator. It comes out
    // as 26, one more than the last index, and grows by itself when a row is added.
    QEL_PTT_ATTRIBUTES(QEL_PTT_ATTRIBUTE_ENUM)
#undef QEL_PTT_ATTRIBUTE_ENUM
        kPttAttributeCount
};

// Row i describes enumerator i, since both come from one list. In that list the input positions
// run from 1 to 20, the output positions from 1 to 5 and the GetValue2 inserts from 1 to 6,
// without gaps or repeats; 0 means no place there. A new row has to continue these sequences. The
// array must stay inline: it is a template argument below, and a separate copy in each source file
// would make CPttAttributeTable a different type in each.
inline constexpr CAttributeRow kPttAttributeRows[kPttAttributeCount] = {QEL_PTT_ATTRIBUTES(QEL_ATTRIBUTE_ROW)};

using CPttAttributeTable = CAttributeTable<kPttAttributeCount, kPttAttributeRows>;

// The unit's module-wide ID variables.
extern CPttAttributeTable::CIds pttAttributeIds;

// Looks the ID up on each call, so a call made before the IDs are resolved yields 0. The index is
// not checked here: pass a real attribute, not kPttAttributeCount.
inline std::int32_t PttId(EPttAttribute attribute) { return pttAttributeIds.m_attributes[attribute]; }
