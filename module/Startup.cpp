// The module's start-up. Loading the library is its whole interface: static
// initialisation resolves the attribute IDs and registers one prototype of each
// listener with the host's factory. Within this one file definition order is
// construction order, which fixes the sequence below whatever the link order;
// unload destroys these objects in reverse.
#include "CListenerPTTSessionTracker.h"
#include "CListenerRegistrar.h"
#include "CListenerUniqueNborList.h"
#include "NeighbourAttributes.h"
#include "PttAttributes.h"
#include "UniquePnLists.h"

namespace {

// Runs one step of the start-up when constructed.
struct CAtLoad {
    template <typename Step> explicit CAtLoad(Step step) { step(); }
};

constexpr std::uint64_t kTrackerFlags = 0x20;
// A 32-bit constant widened without sign extension: the upper 32 bits stay zero.
constexpr std::uint64_t kNeighbourFlags = std::uint64_t{0x80000008u};

// Registrations pass the empty text as build date and hand on what the converter makes of it.
constexpr const char* kNoBuildDate = "";

// The tracker: its IDs and lists, then its prototype.
const CAtLoad pttIdsAtLoad([] { CPttAttributeTable::Resolve(pttAttributeIds); });
const CListenerRegistrar<CListenerPTTSessionTracker> trackerRegistrar("CListenerPTTSessionTracker", kTrackerFlags,
                                                                      kNoBuildDate, false);

// The neighbour listener: its IDs and lists, its module-wide containers, then its prototype,
// whose constructor reserves room in them.
const CAtLoad neighbourIdsAtLoad([] { CNeighbourAttributeTable::Resolve(neighbourAttributeIds); });
const CAtLoad neighbourListsAtLoad([] { NeighbourLists(); });
const CListenerRegistrar<CListenerUniqueNborList> neighbourRegistrar("CListenerUniqueNborList", kNeighbourFlags,
                                                                     kNoBuildDate, false);

} // namespace
