// How long records stay live and how many may, and where a message stands.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr std::int64_t kMicrosecondsPerSecond = 1000000;

// A complete SIP dialogue waits this long for retransmissions before it is
// written: 64 x T1, the INVITE client transaction's Timer B and Timer D (RFC 3261 17.1.1.2).
constexpr std::int64_t kSipLingerMicroseconds = 32 * kMicrosecondsPerSecond;
// A record without activity for this long is written as it stands and dropped:
// above the 1800 s that RFC 4028 recommends as a session's refresh interval, so
// that a refreshed call is not cut; see README.
constexpr std::int64_t kDefaultIdleSeconds = 2100;

// Hard caps of the live tables; at a cap the least recently active record gives way.
constexpr std::size_t kMaxLiveDialogues = 50000;
constexpr std::size_t kMaxLiveTunnels = 50000;
// Closed records waiting for their turn to be written; beyond it the earliest is
// written at once (only a recording without times gets near it).
constexpr std::size_t kMaxQueuedRecords = 50000;
// The task IDs kept per dialogue; further ones are counted, not kept.
constexpr std::size_t kMaxTasksPerDialogue = 32;

struct CReportSettings {
    std::int64_t m_idleMicroseconds = kDefaultIdleSeconds * kMicrosecondsPerSecond;
    std::size_t m_maxDialogues = kMaxLiveDialogues;
    std::size_t m_maxTunnels = kMaxLiveTunnels;
    std::size_t m_maxQueued = kMaxQueuedRecords;
};

// What the report counts for the run's summary.
struct CReportCounts {
    std::uint64_t m_dialogues = 0;
    std::uint64_t m_tasks = 0;
    std::uint64_t m_tunnels = 0;
    std::uint64_t m_dialoguesGaveWay = 0;
    std::uint64_t m_tunnelsGaveWay = 0;
    std::uint64_t m_tasksNotKept = 0; // beyond kMaxTasksPerDialogue in one dialogue
    std::uint64_t m_writtenEarly = 0; // records written ahead of their turn, the queue being full
};
