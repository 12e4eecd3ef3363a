// Keeps the distinct neighbour pilot PNs of CDMA 1x neighbour-list messages and
// of EV-DO route-update and sector-parameter messages, at most 20 per
// technology, and writes each list back into every data state that adds to it.
//
// All state is module-wide (UniquePnLists.h): instances share one CDMA and one
// EV-DO list, and an accepting Initialize or a Reset on any instance empties
// both for all. Calls into any instances must be made one at a time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "CPinnedPns.h"
#include "CUniquePnList.h"
#include "IQelDataStateListener.h"
#include "QelRetVal.h"

class CListenerUniqueNborList : public IQelDataStateListener {
public:
    CListenerUniqueNborList();

    IQelDataStateListener* Clone() override;
    ~CListenerUniqueNborList() override;
    // Declines when "ATTR_ID_UniqueNeighborList" is present and zero in 16 bits, or a text.
    bool Initialize(IQelDataState* state) override;
    void OnMessage(IQelDataState* state) override;
    void Reset(std::int32_t reason) override;
    ListenerRequirements* GetRequirements(std::int32_t reserved) override;

private:
    // Pins, adds and publishes the first `count` elements of a PN array read into one list.
    static void MergeAndPublish(IQelDataState* state, const QelRetVal* elements, std::uint32_t count,
                                CUniquePnList& list, CPinnedPns& pinned, std::int32_t outputAttributeId);
    // `firstUnpinned`: every position of the list before it holds a pinned PN. Pins
    // last the whole message, so the search for an unpinned entry resumes there.
    static void AddUniquePn(CUniquePnList& list, CPinnedPns& pinned, std::uint16_t pn, std::size_t& firstUnpinned);
    static bool ReplaceUnpinnedPn(CUniquePnList& list, CPinnedPns& pinned, std::uint16_t pn,
                                  std::size_t& firstUnpinned);
    static void PublishUniquePns(IQelDataState* state, const CUniquePnList& list, std::int32_t outputAttributeId);
};
