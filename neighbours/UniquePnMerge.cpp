// Merging a message's PNs into a unique list, and writing the list back.
#include <algorithm>

#include "CListenerUniqueNborList.h"
#include "IQelDataState.h"
#include "UniquePnLists.h"

void CListenerUniqueNborList::MergeAndPublish(IQelDataState* state, const QelRetVal* elements, std::uint32_t count,
                                              CUniquePnList& list, CPinnedPns& pinned, std::int32_t outputAttributeId)
{
    // Every element as its 16-bit PN, taken once.
    std::uint16_t pns[kMaxUniquePns];
    for (std::uint32_t k = 0; k < count; ++k)
        pns[k] = static_cast<std::uint16_t>(elements[k]);

    // Pin what the list already held when the message arrived, before anything is added.
    // Absent elements pin too, by whatever their records convert to. Entries are distinct,
    // so a PN matches at most one.
    for (std::uint32_t k = 0; k < count; ++k)
        if (list.Contains(pns[k]))
            pinned.Append(pns[k]);
    std::size_t firstUnpinned = 0;
    for (std::uint32_t k = 0; k < count; ++k)
        if (elements[k].IsPresent())
            AddUniquePn(list, pinned, pns[k], firstUnpinned);
    PublishUniquePns(state, list, outputAttributeId);
}

void CListenerUniqueNborList::AddUniquePn(CUniquePnList& list, CPinnedPns& pinned, std::uint16_t pn,
                                          std::size_t& firstUnpinned)
{
    if (list.Contains(pn))
        return;
    if (!list.IsFull()) {
        list.PushBack(pn);
        return;
    }
    if (ReplaceUnpinnedPn(list, pinned, pn, firstUnpinned))
        return;
    // Every entry is pinned: the oldest position gives way, and the others move up one.
    list.PopFront();
    --firstUnpinned;
    list.PushBack(pn);
}

bool CListenerUniqueNborList::ReplaceUnpinnedPn(CUniquePnList& list, CPinnedPns& pinned, std::uint16_t pn,
                                                std::size_t& firstUnpinned)
{
    for (; firstUnpinned < list.Size(); ++firstUnpinned) {
        if (!pinned.Contains(list[firstUnpinned])) {
            list.Overwrite(firstUnpinned, pn);
            // What a message places is pinned at once, so it never overwrites its own placements.
            pinned.Append(pn);
            ++firstUnpinned;
            return true;
        }
    }
    return false;
}

void CListenerUniqueNborList::PublishUniquePns(IQelDataState* state, const CUniquePnList& list,
                                               std::int32_t outputAttributeId)
{
    std::int32_t index = 0;
    for (const std::uint16_t pn : list)
        state->SetValueU16(outputAttributeId, pn, index++, kQelBoundAll, 0);
}
