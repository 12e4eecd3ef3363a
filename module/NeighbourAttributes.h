// The neighbour unit's attributes: names, their module-wide IDs and the
// neighbour listener's input and output lists.
#pragma once

#include <cstddef>
#include <cstdint>

#include "AttributeBinding.h"

// In the order the IDs are resolved at load.
enum ENeighbourAttribute : std::size_t {
    kNbrArrayNghbrPnList,
    kNbrCdmaMsgType,
    kNbrArrayCdmaUniquePnList,
    kNbrEvdoRouteUpdatePilotPn,
    kNbrEvdoSectorParametersPilotPn,
    kNbrArrayEvdoUniquePnList,
    kNbrEvdoAiMsgType,
    kNbrEvdoAiProtocolMsgId,
    kNbrUniqueNeighborList,
    kNeighbourAttributeCount
};

constexpr std::size_t kNeighbourInputCount = 7;
constexpr std::size_t kNeighbourOutputCount = 2;

extern std::int32_t neighbourAttributeIds[kNeighbourAttributeCount];
extern std::int32_t neighbourInputIds[kNeighbourInputCount];
extern std::int32_t neighbourOutputIds[kNeighbourOutputCount];

extern const CUnitBinding neighbourBinding;

inline std::int32_t NeighbourId(ENeighbourAttribute attribute) { return neighbourAttributeIds[attribute]; }
