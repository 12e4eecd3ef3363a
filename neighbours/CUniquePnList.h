// Storage of one unique PN list: at most kMaxUniquePns distinct entries in list
// order, held in place so the list never allocates. Every PN of every message
// asks whether the list holds it, so membership is kept as a bit per possible PN.
#pragma once

#include <algorithm>
#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <limits>

// A unique list holds at most this many distinct PNs.
constexpr std::size_t kMaxUniquePns = 20;

// One bit per possible 16-bit PN.
using CPnBits = std::bitset<std::numeric_limits<std::uint16_t>::max() + std::size_t{1}>;

class CUniquePnList {
public:
    std::size_t Size() const { return m_size; }
    bool IsFull() const { return m_size == kMaxUniquePns; }
    bool Contains(std::uint16_t pn) const { return m_members[pn]; }

    const std::uint16_t* begin() const { return m_pns.data(); }
    const std::uint16_t* end() const { return m_pns.data() + m_size; }
    std::uint16_t operator[](std::size_t position) const { return m_pns[position]; }

    // Appends a PN the list does not hold at the back of a list that is not full.
    void PushBack(std::uint16_t pn)
    {
        m_pns[m_size++] = pn;
        m_members[pn] = true;
    }
    // Overwrites the entry at `position` in place with a PN the list does not hold.
    void Overwrite(std::size_t position, std::uint16_t pn)
    {
        m_members[m_pns[position]] = false;
        m_pns[position] = pn;
        m_members[pn] = true;
    }
    // Removes the front entry of a non-empty list; the others keep their order.
    void PopFront()
    {
        m_members[m_pns[0]] = false;
        std::copy(m_pns.begin() + 1, m_pns.begin() + m_size, m_pns.begin());
        --m_size;
    }
    void Clear()
    {
        for (std::size_t i = 0; i < m_size; ++i)
            m_members[m_pns[i]] = false;
        m_size = 0;
    }

private:
    std::array<std::uint16_t, kMaxUniquePns> m_pns{};
    std::size_t m_size = 0;
    CPnBits m_members;
};
