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
    for (std::uint32_t k = 0; k < count; ++k)
        if (elements[k].IsPresent())
            AddUniquePn(list, pinned, pns[k]);
    PublishUniquePns(state, list, outputAttributeId);
}

void CListenerUniqueNborList::AddUniquePn(CUniquePnList& list, CPinnedPns& pinned, std::uint16_t pn)
{
    if (list.Contains(pn))
        return;
    if (!list.IsFull()) {
        list.PushBack(pn);
        return;
    }
    if (ReplaceUnpinnedPn(list, pinned, pn))
        return;
    // Every entry is pinned: the oldest position gives way.
    list.PopFront();
    list.PushBack(pn);
}

bool CListenerUniqueNborList::ReplaceUnpinnedPn(CUniquePnList& list, CPinnedPns& pinned, std::uint16_t pn)
{
    for (std::size_t position = 0; position < list.Size(); ++position) {
        if (!pinned.Contains(list[position])) {
            list.Overwrite(position, pn);
            // What a message places is pinned at once, so it never overwrites its own placements.
            pinned.Append(pn);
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
