// Construction, lifecycle, requirements and table lookups of the tracker.
#include "CListenerPTTSessionTracker.h"

#include "CloneListener.h"
#include "ListenerRequirements.h"
#include "PttAttributes.h"

namespace {

template <typename TMap> std::int64_t Lookup(const TMap& table, std::uint32_t key)
{
    // Uses find, not operator[], so that asking for an unknown key adds no entry.
    const auto found = table.find(key);
    return found != table.end() ? found->second : -1;
}

} // namespace

CListenerPTTSessionTracker::CListenerPTTSessionTracker() = default;
CListenerPTTSessionTracker::~CListenerPTTSessionTracker() = default;

IQelDataStateListener* CListenerPTTSessionTracker::Clone() { return CloneListener(*this); }

bool CListenerPTTSessionTracker::Initialize(IQelDataState*) { return true; }

void CListenerPTTSessionTracker::Reset(std::int32_t)
{
    m_mapUplinkSourceAddress.clear();
    m_mapUplinkDestAddress.clear();
}

ListenerRequirements* CListenerPTTSessionTracker::GetRequirements(std::int32_t)
{
    // One object serves all instances and is filled again on each call; the returned pointer
    // outlives the listener and must not be deleted by the caller.
    static ListenerRequirements requirements;
    CPttAttributeTable::FillRequirements(pttAttributeIds, requirements);
    return &requirements;
}

std::int64_t CListenerPTTSessionTracker::LookupUplinkSourceAddress(std::uint32_t key) const
{
    // A key may be in this table and not in the destination table, as LearnTunnelEnds stores each
    // end separately; ClassifyPacket gives no direction when either lookup returns -1.
    return Lookup(m_mapUplinkSourceAddress, key);
}

std::int64_t CListenerPTTSessionTracker::LookupUplinkDestAddress(std::uint32_t key) const
{
    return Lookup(m_mapUplinkDestAddress, key);
}
