// The neighbour listener's attributes, one row each in the order their IDs are
// resolved at load, with their places in its input-ID and output-ID lists.
#pragma once

#include <cstddef>
#include <cstdint>

#include "AttributeTable.h"

// X(enumerator, name, input position, output position, GetValue2 insert, second insert)
#define QEL_NEIGHBOUR_ATTRIBUTES(X)                                                                                    \
    X(ArrayNghbrPnList, "ATTR_ID_ARRAY_NGHBRPNLIST", 1, 0, 0, 0)                                                       \
    X(CdmaMsgType, "ATTR_ID_CDMA_MSG_TYPE", 2, 0, 0, 0)                                                                \
    X(ArrayCdmaUniquePnList, "ATTR_ID_ARRAY_CDMA_Unique_PN_List", 0, 1, 0, 0)                                          \
    X(EvdoRouteUpdatePilotPn, "ATTR_ID_EVDO_ROUTEUPDATE_NEIGHBORLIST_PILOT_PN", 3, 0, 0, 0)                            \
    X(EvdoSectorParametersPilotPn, "ATTR_ID_EVDO_OVERHEAD_SECTORPARAMETERS_PILOT_PN", 4, 0, 0, 0)                      \
    X(ArrayEvdoUniquePnList, "ATTR_ID_ARRAY_EVDO_Unique_PN_List", 0, 2, 0, 0)                                          \
    X(EvdoAiMsgType, "ATTR_ID_CDMA1xEVDO_AI_MSG_TYPE", 5, 0, 0, 0)                                                     \
    X(EvdoAiProtocolMsgId, "ATTR_ID_CDMA1xEVDO_AI_PROTOCOL_MSG_ID", 6, 0, 0, 0)                                        \
    X(UniqueNeighborList, "ATTR_ID_UniqueNeighborList", 7, 0, 0, 0)

enum ENeighbourAttribute : std::size_t {
#define QEL_NEIGHBOUR_ATTRIBUTE_ENUM(enumerator, name, input, output, insert1, insert2) kNeighbour##enumerator,
    QEL_NEIGHBOUR_ATTRIBUTES(QEL_NEIGHBOUR_ATTRIBUTE_ENUM)
#undef QEL_NEIGHBOUR_ATTRIBUTE_ENUM
        kNeighbourAttributeCount
};

inline constexpr CAttributeRow kNeighbourAttributeRows[kNeighbourAttributeCount] = {
    QEL_NEIGHBOUR_ATTRIBUTES(QEL_ATTRIBUTE_ROW)};

using CNeighbourAttributeTable = CAttributeTable<kNeighbourAttributeCount, kNeighbourAttributeRows>;

// The unit's module-wide ID variables.
extern CNeighbourAttributeTable::CIds neighbourAttributeIds;

inline std::int32_t NeighbourId(ENeighbourAttribute attribute) { return neighbourAttributeIds.m_attributes[attribute]; }
