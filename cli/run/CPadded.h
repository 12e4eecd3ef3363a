// A value on cache lines of its own, for a task of the pool to write while other tasks write
// its neighbours in the same list: sharing a line, every write would take it from another core.
#pragma once

#include <cstddef>

constexpr std::size_t kCacheLineBytes = 64;

template <typename T> struct alignas(kCacheLineBytes) CPadded {
    T m_value;
};
