// Counts global operator new calls, to show a path allocates nothing once warm.
#pragma once

#include <cstddef>

namespace qeltest
{

// Allocations made through operator new in this process so far.
std::size_t AllocationCount();

// Allocations made while `body` runs.
template <typename F> std::size_t AllocationsDuring(F&& body)
{
    const std::size_t before = AllocationCount();
    body();
    return AllocationCount() - before;
}

} // namespace qeltest
