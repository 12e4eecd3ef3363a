#include "CLearntCalls.h"

#include <algorithm>

bool CaptureTimeBefore(const CCaptureTime& left, const CCaptureTime& right)
{
    return left.m_seconds != right.m_seconds ? left.m_seconds < right.m_seconds
                                             : left.m_nanoseconds < right.m_nanoseconds;
}

void CLearntCalls::AddSpan(std::uint32_t key, const CCaptureTime& first, const CCaptureTime& last)
{
    m_mapSpans[key].push_back(CSpan{first, last});
}

void CLearntCalls::Seal()
{
    std::sort(m_vecMessages.begin(), m_vecMessages.end());
    m_vecMessages.erase(std::unique(m_vecMessages.begin(), m_vecMessages.end()), m_vecMessages.end());
    for (auto& [key, spans] : m_mapSpans) {
        std::sort(spans.begin(), spans.end(),
                  [](const CSpan& left, const CSpan& right) { return CaptureTimeBefore(left.m_first, right.m_first); });
        // Calls that overlap in a tunnel make one span, so that a look-up finds its span by its start.
        std::vector<CSpan> merged;
        for (const CSpan& span : spans) {
            if (!merged.empty() && !CaptureTimeBefore(merged.back().m_last, span.m_first)) {
                if (CaptureTimeBefore(merged.back().m_last, span.m_last))
                    merged.back().m_last = span.m_last;
                continue;
            }
            merged.push_back(span);
        }
        spans = std::move(merged);
    }
}

bool CLearntCalls::HoldsMessage(std::uint64_t number) const
{
    return std::binary_search(m_vecMessages.begin(), m_vecMessages.end(), number);
}

bool CLearntCalls::InSpan(std::uint32_t key, const CCaptureTime& time) const
{
    const auto found = m_mapSpans.find(key);
    if (found == m_mapSpans.end())
        return false;
    const std::vector<CSpan>& spans = found->second;
    // The last span that starts at or before the time.
    auto after = std::upper_bound(spans.begin(), spans.end(), time, [](const CCaptureTime& at, const CSpan& span) {
        return CaptureTimeBefore(at, span.m_first);
    });
    return after != spans.begin() && !CaptureTimeBefore(std::prev(after)->m_last, time);
}
