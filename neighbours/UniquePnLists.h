// The neighbour listener's module-wide state. Each container exists once per
// loaded module and is shared by the prototype and every clone.
#pragma once

#include "CPinnedPns.h"
#include "CUniquePnList.h"

struct CNeighbourLists {
    // Distinct PNs in list order, front to back.
    CUniquePnList cdmaUniquePns;
    CUniquePnList evdoUniquePns;
    // While one message is handled: its PNs that were already listed when it
    // arrived, and those it placed by replacement. Values may repeat.
    CPinnedPns cdmaPinnedPns;
    CPinnedPns evdoPinnedPns;
};

// The one instance, made on first use. The module's start-up asks for it after
// resolving the unit's IDs and before registering the listener, whose
// constructor reserves room in it; unload destroys it in reverse order.
CNeighbourLists& NeighbourLists();
