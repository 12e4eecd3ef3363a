// Under AddressSanitizer every allocation, malloc included, is seen through the
// sanitizer's allocation hook. Elsewhere the replaced global operator new sees
// every allocation of C++ code; value records allocate their text with malloc,
// which only the sanitizer build sees.
#include "HeapCounter.h"

#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define QEL_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QEL_TEST_ASAN 1
#endif
#endif

namespace {

std::size_t allocations = 0;
bool counting = false;

void Counted()
{
    if (counting)
        ++allocations;
}

} // namespace

#ifdef QEL_TEST_ASAN

extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, std::size_t),
                                                         void (*freeHook)(const volatile void*));

namespace {

const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks(
    [](const volatile void*, std::size_t) { Counted(); }, [](const volatile void*) {});

} // namespace

#else

void* operator new(std::size_t size)
{
    Counted();
    if (void* block = std::malloc(size != 0 ? size : 1))
        return block;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size) { return ::operator new(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }

#endif

CHeapCounter::CHeapCounter() : m_start(allocations) { counting = true; }

CHeapCounter::~CHeapCounter() { counting = false; }

std::size_t CHeapCounter::Count() const { return allocations - m_start; }

bool CHeapCounter::CountsMalloc()
{
#ifdef QEL_TEST_ASAN
    return true;
#else
    return false;
#endif
}
