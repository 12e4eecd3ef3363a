// The IDs the schema hands out are small and dense, from 1 upward: tables keyed
// by attribute ID index an array below this limit and fall back to a map above it.
#pragma once

#include <cstdint>

constexpr std::int32_t kQelDenseAttributeIdLimit = 4096;

constexpr bool IsDenseAttributeId(std::int32_t attributeId)
{
    return attributeId >= 0 && attributeId < kQelDenseAttributeIdLimit;
}
