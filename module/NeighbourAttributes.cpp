/*
 * Defines the neighbour unit's name lists and the arrays that receive their IDs, and ties them
 * together in one binding. Resolving stores each ID at the position of its name.
 */
#include "NeighbourAttributes.h"

namespace {

// Must keep the order of ENeighbourAttribute, since NeighbourId indexes by enumerator:
// kNbrCdmaMsgType is 1 and reads the ID of the second name.
const char* const kAttributeNames[kNeighbourAttributeCount] = {
    "ATTR_ID_ARRAY_NGHBRPNLIST",
    "ATTR_ID_CDMA_MSG_TYPE",
    "ATTR_ID_ARRAY_CDMA_Unique_PN_List",
    "ATTR_ID_EVDO_ROUTEUPDATE_NEIGHBORLIST_PILOT_PN",
    "ATTR_ID_EVDO_OVERHEAD_SECTORPARAMETERS_PILOT_PN",
    "ATTR_ID_ARRAY_EVDO_Unique_PN_List",
    "ATTR_ID_CDMA1xEVDO_AI_MSG_TYPE",
    "ATTR_ID_CDMA1xEVDO_AI_PROTOCOL_MSG_ID",
    "ATTR_ID_UniqueNeighborList",
};

// Seven of the nine attributes; the other two are the outputs. A count larger than the list would
// leave null names to look up.
const char* const kInputNames[kNeighbourInputCount] = {
    "ATTR_ID_ARRAY_NGHBRPNLIST",
    "ATTR_ID_CDMA_MSG_TYPE",
    "ATTR_ID_EVDO_ROUTEUPDATE_NEIGHBORLIST_PILOT_PN",
    "ATTR_ID_EVDO_OVERHEAD_SECTORPARAMETERS_PILOT_PN",
    "ATTR_ID_CDMA1xEVDO_AI_MSG_TYPE",
    "ATTR_ID_CDMA1xEVDO_AI_PROTOCOL_MSG_ID",
    "ATTR_ID_UniqueNeighborList",
};

const char* const kOutputNames[kNeighbourOutputCount] = {
    "ATTR_ID_ARRAY_CDMA_Unique_PN_List",
    "ATTR_ID_ARRAY_EVDO_Unique_PN_List",
};

} // namespace

// Zero until the module's start-up resolves them.
std::int32_t neighbourAttributeIds[kNeighbourAttributeCount];
std::int32_t neighbourInputIds[kNeighbourInputCount];
std::int32_t neighbourOutputIds[kNeighbourOutputCount];

// Built from addresses and constants alone, so it is ready before any start-up code runs.
const CUnitBinding neighbourBinding = {kAttributeNames, neighbourAttributeIds, kNeighbourAttributeCount,
                                       kInputNames,     neighbourInputIds,     kNeighbourInputCount,
                                       kOutputNames,    neighbourOutputIds,    kNeighbourOutputCount};
