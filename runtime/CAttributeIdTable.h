// A value per attribute ID: a table for the small IDs the schema hands out
// (from 1 upward), a map for any others.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

template <typename T> class CAttributeIdTable {
public:
    CAttributeIdTable() : m_vecDense(kDenseIdLimit) {}

    // The value of `id`, value-initialised when first asked for.
    T& operator[](std::int32_t id)
    {
        return id >= 0 && id < kDenseIdLimit ? m_vecDense[static_cast<std::size_t>(id)] : m_mapSparse[id];
    }

private:
    static constexpr std::int32_t kDenseIdLimit = 4096;

    std::vector<T> m_vecDense;
    std::unordered_map<std::int32_t, T> m_mapSparse;
};
