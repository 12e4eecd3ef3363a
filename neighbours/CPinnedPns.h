// The pinned set of the message being handled: PNs in order of insertion,
// repeats allowed. Membership is asked for every entry a full list considers
// giving up, so it is answered from a bit per possible PN instead of a scan.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "CUniquePnList.h"

class CPinnedPns {
public:
    void Reserve(std::size_t count) { m_values.reserve(count); }

    // Empties the set; its reserved room stays.
    void Clear()
    {
        for (const std::uint16_t pn : m_values)
            m_members[pn] = false;
        m_values.clear();
    }

    void Append(std::uint16_t pn)
    {
        m_values.push_back(pn);
        m_members[pn] = true;
    }

    bool Contains(std::uint16_t pn) const { return m_members[pn]; }
    std::size_t Size() const { return m_values.size(); }

private:
    std::vector<std::uint16_t> m_values;
    CPnBits m_members;
};
