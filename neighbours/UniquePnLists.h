// The neighbour listener's state. Each container exists once per loaded module
// and is shared by the prototype and every clone.
#pragma once

#include <cstddef>
#include <cstdint>

#include "CPinnedPns.h"
#include "CUniquePnList.h"

// Distinct PNs in list order, front to back.
extern CUniquePnList cdmaUniquePns;
extern CUniquePnList evdoUniquePns;

// While one message is handled: its PNs that were already listed when it
// arrived, and those it placed by replacement. Values may repeat.
extern CPinnedPns cdmaPinnedPns;
extern CPinnedPns evdoPinnedPns;
