// Positions of items by the hash of their key: open addressing over a
// power-of-two table kept at most half full, so that probe runs stay short.
// The owner keeps the items; Find asks it whether the item at a position has
// the key sought.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "SeededHash.h"

class CHashIndex {
public:
    static constexpr std::uint32_t kNone = UINT32_MAX;

    CHashIndex() : m_vecSlots(kInitialSlots) {}

    // A hash of a text under the process's secret: outside input cannot aim its keys at one run.
    static std::uint64_t Hash(std::string_view text) { return CSeededHash::Text(text); }

    // The position of an item of this hash that `matches(position)` accepts, else kNone.
    template <typename Matches> std::uint32_t Find(std::uint64_t hash, Matches&& matches) const
    {
        const std::size_t mask = m_vecSlots.size() - 1;
        const auto tag = static_cast<std::uint32_t>(hash);
        for (std::size_t slot = tag & mask; m_vecSlots[slot].m_position != kNone; slot = (slot + 1) & mask)
            if (m_vecSlots[slot].m_tag == tag && matches(m_vecSlots[slot].m_position))
                return m_vecSlots[slot].m_position;
        return kNone;
    }

    // Indexes the item at `position`, one that Find does not find yet.
    void Add(std::uint64_t hash, std::uint32_t position)
    {
        if (++m_count * 2 > m_vecSlots.size())
            Grow();
        Place(CSlot{static_cast<std::uint32_t>(hash), position});
    }

    // Forgets every item; the table keeps its size.
    void Clear()
    {
        m_vecSlots.assign(m_vecSlots.size(), CSlot{});
        m_count = 0;
    }

private:
    static constexpr std::size_t kInitialSlots = 256;

    // The low half of an item's hash places it; the table never outgrows 32 bits.
    struct CSlot {
        std::uint32_t m_tag = 0;
        std::uint32_t m_position = kNone;
    };

    void Place(CSlot item)
    {
        const std::size_t mask = m_vecSlots.size() - 1;
        std::size_t slot = item.m_tag & mask;
        while (m_vecSlots[slot].m_position != kNone)
            slot = (slot + 1) & mask;
        m_vecSlots[slot] = item;
    }

    void Grow()
    {
        std::vector<CSlot> old(m_vecSlots.size() * 2);
        old.swap(m_vecSlots);
        for (const CSlot& item : old)
            if (item.m_position != kNone)
                Place(item);
    }

    std::vector<CSlot> m_vecSlots;
    std::size_t m_count = 0;
};
