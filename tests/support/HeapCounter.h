// Counts heap allocations made while a counting scope is open.
#pragma once

#include <cstddef>

class CHeapCounter {
public:
    CHeapCounter();
    ~CHeapCounter();
    CHeapCounter(const CHeapCounter&) = delete;
    CHeapCounter& operator=(const CHeapCounter&) = delete;

    // Allocations since construction.
    std::size_t Count() const;

    // Whether malloc is counted too (the sanitizer build), so a text value's block shows.
    static bool CountsMalloc();

private:
    std::size_t m_start;
};
