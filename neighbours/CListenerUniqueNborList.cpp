// Lifecycle and message handling of the neighbour listener.
#include "CListenerUniqueNborList.h"

#include <algorithm>

#include "CloneListener.h"
#include "IQelDataState.h"
#include "ListenerRequirements.h"
#include "NeighbourAttributes.h"
#include "UniquePnLists.h"

namespace {

// CDMA 1x message types whose neighbour PN array feeds the CDMA list.
constexpr std::int32_t kCdmaNeighbourListTypes[] = {0x100703, 0x10070E, 0x100808, 0x10081A};

// EV-DO (message type, protocol message ID) pairs and the pilot PN array each selects.
struct CEvdoSelector {
    std::int32_t m_messageType;
    std::int32_t m_protocolMessageId;
    ENeighbourAttribute m_pilotPnArray;
};
constexpr CEvdoSelector kEvdoSelectors[] = {
    {4217, 3588, kNeighbourEvdoRouteUpdatePilotPn},
    {4220, 3841, kNeighbourEvdoSectorParametersPilotPn},
};

// The switch is the one read that passes bound 0.
constexpr std::int32_t kSwitchBound = 0;

void EmptyUniqueLists()
{
    CNeighbourLists& lists = NeighbourLists();
    lists.cdmaUniquePns.Clear();
    lists.evdoUniquePns.Clear();
}

bool IsCdmaNeighbourListType(const QelRetVal& type)
{
    const auto code = static_cast<std::int32_t>(type);
    return std::find(std::begin(kCdmaNeighbourListTypes), std::end(kCdmaNeighbourListTypes), code) !=
           std::end(kCdmaNeighbourListTypes);
}

// The pilot PN array an EV-DO message selects, or null for any other pair.
const CEvdoSelector* FindEvdoSelector(const QelRetVal& messageType, const QelRetVal& protocolMessageId)
{
    const auto type = static_cast<std::int32_t>(messageType);
    const auto id = static_cast<std::int32_t>(protocolMessageId);
    for (const CEvdoSelector& selector : kEvdoSelectors)
        if (selector.m_messageType == type && selector.m_protocolMessageId == id)
            return &selector;
    return nullptr;
}

// Reads a PN array into the buffer; the element count, never above the buffer's size whatever the host reports.
std::uint32_t ReadPnArray(IQelDataState* state, ENeighbourAttribute array, QelRetVal (&buffer)[kMaxUniquePns])
{
    std::uint32_t count = 0;
    state->GetValueArray(NeighbourId(array), buffer, static_cast<std::int32_t>(kMaxUniquePns), count, kQelBoundAll);
    return std::min<std::uint32_t>(count, kMaxUniquePns);
}

} // namespace

CListenerUniqueNborList::CListenerUniqueNborList()
{
    CNeighbourLists& lists = NeighbourLists();
    lists.cdmaPinnedPns.Reserve(kMaxUniquePns);
    lists.evdoPinnedPns.Reserve(kMaxUniquePns);
}

CListenerUniqueNborList::~CListenerUniqueNborList() = default;

IQelDataStateListener* CListenerUniqueNborList::Clone() { return CloneListener(*this); }

bool CListenerUniqueNborList::Initialize(IQelDataState* state)
{
    if (state != nullptr) {
        const QelRetVal enabled = state->GetValue(NeighbourId(kNeighbourUniqueNeighborList), 0, kSwitchBound);
        if (enabled.IsPresent() && (enabled.typeCode > kQelTypeUInt8x || static_cast<std::uint16_t>(enabled) == 0))
            return false;
    }
    EmptyUniqueLists();
    return true;
}

void CListenerUniqueNborList::Reset(std::int32_t) { EmptyUniqueLists(); }

ListenerRequirements* CListenerUniqueNborList::GetRequirements(std::int32_t)
{
    static ListenerRequirements requirements;
    CNeighbourAttributeTable::FillRequirements(neighbourAttributeIds, requirements);
    return &requirements;
}

void CListenerUniqueNborList::OnMessage(IQelDataState* state)
{
    CNeighbourLists& lists = NeighbourLists();
    if (state == nullptr)
        return;

    const QelRetVal cdmaType = state->GetValue(NeighbourId(kNeighbourCdmaMsgType), 0, kQelBoundAll);
    if (cdmaType.IsPresent() && IsCdmaNeighbourListType(cdmaType)) {
        lists.cdmaPinnedPns.Clear();
        // The element buffer is made only for a message that has a PN array to read.
        QelRetVal buffer[kMaxUniquePns];
        const std::uint32_t count = ReadPnArray(state, kNeighbourArrayNghbrPnList, buffer);
        // An empty neighbour list ends the message: the EV-DO attributes are not looked at.
        if (count == 0)
            return;
        MergeAndPublish(state, buffer, count, lists.cdmaUniquePns, lists.cdmaPinnedPns,
                        NeighbourId(kNeighbourArrayCdmaUniquePnList));
    }

    const QelRetVal evdoType = state->GetValue(NeighbourId(kNeighbourEvdoAiMsgType), 0, kQelBoundAll);
    const QelRetVal evdoProtocolId = state->GetValue(NeighbourId(kNeighbourEvdoAiProtocolMsgId), 0, kQelBoundAll);
    if (!evdoType.IsPresent() || !evdoProtocolId.IsPresent())
        return;
    const CEvdoSelector* selector = FindEvdoSelector(evdoType, evdoProtocolId);
    if (selector == nullptr)
        return;
    QelRetVal buffer[kMaxUniquePns];
    const std::uint32_t count = ReadPnArray(state, selector->m_pilotPnArray, buffer);
    if (count == 0)
        return;
    lists.evdoPinnedPns.Clear();
    MergeAndPublish(state, buffer, count, lists.evdoUniquePns, lists.evdoPinnedPns,
                    NeighbourId(kNeighbourArrayEvdoUniquePnList));
}
