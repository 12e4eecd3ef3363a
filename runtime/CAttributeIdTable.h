// A value per attribute ID, made on first use: an array for the schema's dense
// IDs, a map for any others. (The data state keeps its own slots, stamped per
// message and grown on demand, since every listener read goes through them.)
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "AttributeIdRange.h"

template <typename T> class CAttributeIdTable {
public:
    CAttributeIdTable() : m_vecDense(kQelDenseAttributeIdLimit) {}

    // The value of `id`, value-initialised when first asked for.
    T& operator[](std::int32_t id)
    {
        return IsDenseAttributeId(id) ? m_vecDense[static_cast<std::size_t>(id)] : m_mapSparse[id];
    }

    // The value of `id`, or null when it was never asked for: a read that adds nothing, so
    // that threads may read a table none of them changes.
    const T* Find(std::int32_t id) const
    {
        if (IsDenseAttributeId(id))
            return &m_vecDense[static_cast<std::size_t>(id)];
        const auto found = m_mapSparse.find(id);
        return found == m_mapSparse.end() ? nullptr : &found->second;
    }

private:
    std::vector<T> m_vecDense;
    std::unordered_map<std::int32_t, T> m_mapSparse;
};
