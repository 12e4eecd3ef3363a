// Construction, lifecycle, requirements and table lookups of the tracker.
#include "CListenerPTTSessionTracker.h"

#include "CloneListener.h"
#include "ListenerRequirements.h"
#include "TrackerAttributes.h"

namespace {

// The attributes read through GetValue2, in the order of those reads.
const ETrackerAttribute kGetValue2Reads[] = {kTrkSipRequestMethodType,  kTrkSipCseq,      kTrkSipRequestMethodType,
                                             kTrkSipResponseStatusCode, kTrkSipSessionId, kTrkSipCseq};

std::int64_t Lookup(const std::unordered_map<std::uint32_t, std::int64_t>& table, std::uint32_t key)
{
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
    static ListenerRequirements requirements;
    if (trackerBinding.FillRequirements(requirements))
        for (const ETrackerAttribute attribute : kGetValue2Reads)
            requirements.m_setGetValue2Inputs.insert(TrackerId(attribute));
    return &requirements;
}

std::int64_t CListenerPTTSessionTracker::LookupUplinkSourceAddress(std::uint32_t key) const
{
    return Lookup(m_mapUplinkSourceAddress, key);
}

std::int64_t CListenerPTTSessionTracker::LookupUplinkDestAddress(std::uint32_t key) const
{
    return Lookup(m_mapUplinkDestAddress, key);
}
