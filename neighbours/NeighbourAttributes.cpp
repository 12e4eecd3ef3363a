#include "NeighbourAttributes.h"

// Zero until the module's start-up resolves them.
CNeighbourAttributeTable::CIds neighbourAttributeIds{};
