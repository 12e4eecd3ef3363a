// The module's start-up. Loading the library is its whole interface: static
// initialisation resolves the attribute IDs and registers one prototype of each
// listener with the host's factory. Within this one file definition order is
// construction order, which fixes the sequence below whatever the link order;
// unload destroys these objects in reverse.
#include "CListenerPTTSessionTracker.h"
#include "CListenerRegistrar.h"
#include "CListenerUniqueNborList.h"
#include "NeighbourAttributes.h"
#include "TrackerAttributes.h"
#include "UniquePnLists.h"

namespace {

struct CResolveAtLoad {
    explicit CResolveAtLoad(const CUnitBinding& binding) { binding.Resolve(); }
};

constexpr std::uint64_t kTrackerFlags = 0x20;
// A 32-bit constant widened without sign extension: the upper 32 bits stay zero.
constexpr std::uint64_t kNeighbourFlags = std::uint64_t{0x80000008u};

// Registrations pass the empty text as build date and hand on what the converter makes of it.
constexpr const char* kNoBuildDate = "";

const CResolveAtLoad trackerIdsAtLoad(trackerBinding);
const CListenerRegistrar<CListenerPTTSessionTracker> trackerRegistrar("CListenerPTTSessionTracker", kTrackerFlags,
                                                                      kNoBuildDate, false);
const CResolveAtLoad neighbourIdsAtLoad(neighbourBinding);

} // namespace

// The neighbour listener's module-wide containers exist before its prototype, whose constructor reserves room in them.
CUniquePnList cdmaUniquePns;
CUniquePnList evdoUniquePns;
CPinnedPns cdmaPinnedPns;
CPinnedPns evdoPinnedPns;

namespace {

const CListenerRegistrar<CListenerUniqueNborList> neighbourRegistrar("CListenerUniqueNborList", kNeighbourFlags,
                                                                     kNoBuildDate, false);

} // namespace
