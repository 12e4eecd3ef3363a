/*
 * Handles the buffer's storage: taking the first block and moving the text to a larger one when an
 * append does not fit.
 */
#include "CTextBuffer.h"

#include <algorithm>

CTextBuffer::CTextBuffer(std::size_t capacity) : m_pData(new char[capacity]), m_capacity(capacity) {}

void CTextBuffer::Grow(std::size_t needed)
{
    // Doubling keeps small appends cheap; the sum covers a large one: capacity 256, size 250,
    // needed 600 gives 850.
    const std::size_t capacity = std::max(m_capacity * 2, m_size + needed);
    std::unique_ptr<char[]> grown(new char[capacity]);
    std::memcpy(grown.get(), m_pData.get(), m_size);
    m_pData = std::move(grown);
    m_capacity = capacity;
}
