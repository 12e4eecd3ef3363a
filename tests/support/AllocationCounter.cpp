/*
 * Replaces the global operator new and delete with versions built on malloc and free that count
 * allocations, for AllocationCount to report.
 */
#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
std::atomic<std::size_t> allocations{0};
}

std::size_t qeltest::AllocationCount() { return allocations.load(); }

void* operator new(std::size_t size)
{
    allocations.fetch_add(1);
    // malloc(0) may return null, which would look like a failure, so one byte is requested.
    if (void* p = std::malloc(size != 0 ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
