// Merging a message's PNs into a unique list, and writing the list back.
#include <algorithm>

#include "CListenerUniqueNborList.h"
#include "IQelDataState.h"
#include "UniquePnLists.h"

namespace {

bool Contains(const std::deque<std::uint16_t>& list, std::uint16_t pn)
{
    return std::find(list.begin(), list.end(), pn) != list.end();
}

} // namespace

void CListenerUniqueNborList::MergeAndPublish(IQelDataState* state, const QelRetVal* elements, std::uint32_t count,
                                              std::deque<std::uint16_t>& list, std::vector<std::uint16_t>& pinned,
                                              std::int32_t outputAttributeId)
{
    // Pin what the list already held when the message arrived, before anything is added.
    // Absent elements pin too, by whatever their records convert to.
    for (std::uint32_t k = 0; k < count; ++k) {
        const auto pn = static_cast<std::uint16_t>(elements[k]);
        for (const std::uint16_t entry : list)
            if (entry == pn)
                pinned.push_back(pn);
    }
    for (std::uint32_t k = 0; k < count; ++k)
        if (elements[k].IsPresent())
            AddUniquePn(list, pinned, static_cast<std::uint16_t>(elements[k]));
    PublishUniquePns(state, list, outputAttributeId);
}

void CListenerUniqueNborList::AddUniquePn(std::deque<std::uint16_t>& list, std::vector<std::uint16_t>& pinned,
                                          std::uint16_t pn)
{
    if (Contains(list, pn))
        return;
    if (list.size() < kMaxUniquePns) {
        list.push_back(pn);
        return;
    }
    if (ReplaceUnpinnedPn(list, pinned, pn))
        return;
    // Every entry is pinned: the oldest position gives way.
    list.pop_front();
    list.push_back(pn);
}

bool CListenerUniqueNborList::ReplaceUnpinnedPn(std::deque<std::uint16_t>& list, std::vector<std::uint16_t>& pinned,
                                                std::uint16_t pn)
{
    for (std::uint16_t& entry : list) {
        if (std::find(pinned.begin(), pinned.end(), entry) == pinned.end()) {
            entry = pn;
            // What a message places is pinned at once, so it never overwrites its own placements.
            pinned.push_back(pn);
            return true;
        }
    }
    return false;
}

void CListenerUniqueNborList::PublishUniquePns(IQelDataState* state, const std::deque<std::uint16_t>& list,
                                               std::int32_t outputAttributeId)
{
    std::int32_t index = 0;
    for (const std::uint16_t pn : list)
        state->SetValueU16(outputAttributeId, pn, index++, kQelBoundAll, 0);
}
