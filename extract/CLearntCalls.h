// What a first pass over the inputs learnt of the calls a selection needs their end
// to know: the messages of the dialogues that ended in a selected state (by their
// number in the run, the same in both passes), and for --with-tunnel each selected
// call's tunnel and time span (its first to its last message, both ends included).
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "capture/CaptureTime.h"

// Whether `left` lies before `right`; an unknown time is compared as time 0.
bool CaptureTimeBefore(const CCaptureTime& left, const CCaptureTime& right);

class CLearntCalls {
public:
    void AddMessage(std::uint64_t number) { m_vecMessages.push_back(number); }
    // A call's span in the tunnel with key `key`: its first and last message's times.
    void AddSpan(std::uint32_t key, const CCaptureTime& first, const CCaptureTime& last);
    // A call in the tunnel whose messages carry no time: its registrations are still selected.
    void AddTunnel(std::uint32_t key) { m_mapSpans[key]; }
    // Sorts what was added for the look-ups; after the first pass, before the second.
    void Seal();

    bool HoldsMessage(std::uint64_t number) const;
    bool HoldsTunnel(std::uint32_t key) const { return m_mapSpans.count(key) != 0; }
    // Whether `time` lies within one of the spans of the tunnel (ends included).
    bool InSpan(std::uint32_t key, const CCaptureTime& time) const;

    std::size_t Messages() const { return m_vecMessages.size(); }
    std::size_t Tunnels() const { return m_mapSpans.size(); }

private:
    struct CSpan {
        CCaptureTime m_first;
        CCaptureTime m_last;
    };
    std::vector<std::uint64_t> m_vecMessages;
    // By tunnel key: once sealed, in order and without overlaps.
    std::unordered_map<std::uint32_t, std::vector<CSpan>> m_mapSpans;
};
