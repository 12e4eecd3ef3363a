/*
 * Keeps a message's frame numbers ascending and distinct: a number above the last is appended,
 * others are placed by binary search.
 */
#include "SourceFrames.h"

#include <algorithm>

void CSourceFrames::Add(std::uint64_t frame)
{
    // Frames arrive in capture order, so a new frame nearly always goes at the end.
    if (m_vecFrames.empty() || m_vecFrames.back() < frame) {
        m_vecFrames.push_back(frame);
        return;
    }
    // The last element is at least `frame` here, so the search cannot return end() and `*at` is
    // readable.
    const auto at = std::lower_bound(m_vecFrames.begin(), m_vecFrames.end(), frame);
    if (*at != frame)
        m_vecFrames.insert(at, frame);
}

void CSourceFrames::Add(const CSourceFrames& other)
{
    if (&other == this)
        return;
    for (const std::uint64_t frame : other.m_vecFrames)
        Add(frame);
}

void CSourceFrames::Clear()
{
    m_vecFrames.clear();
    if (m_vecFrames.capacity() > kKeptCapacity)
        m_vecFrames.shrink_to_fit();
}

void CSourceFrames::ResetMany(std::uint64_t frame)
{
    Clear();
    m_vecFrames.push_back(frame);
}
