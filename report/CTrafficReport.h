// traffic.jsonl: per second of capture time and per tunnel, its GRE packets and
// bytes by direction and indication. A second's records are written once a
// message of a later second comes (a late packet counts in the second at hand),
// in order of their first messages; messages without a time count in one
// untimed bucket per tunnel until the first time comes, and after it in the
// second at hand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "CClosingQueue.h"
#include "IReportSink.h"
#include "PacketCounts.h"
#include "ReportSettings.h"

class CTrafficReport {
public:
    CTrafficReport(IReportSink& sink, const CReportSettings& settings);

    void OnPacket(std::uint32_t tunnel, const CPacketCount& packet, const CMessagePlace& place);
    void EndInput();

private:
    struct CBucket {
        CRecordOrder m_first; // of its first message
        const std::string* m_pFile = nullptr;
        std::uint64_t m_frame = 0;
        std::uint32_t m_tunnel = 0;
        CPacketCounts m_counts;
    };
    // Where a tunnel's bucket is: at m_index when m_round is the round at hand.
    struct CSlot {
        std::uint64_t m_round = 0;
        std::size_t m_index = 0;
    };

    // The tunnel's bucket of the second at hand, begun when it has none.
    CBucket& BucketOf(std::uint32_t tunnel, const CMessagePlace& place);
    void Flush();

    IReportSink& m_sink;
    const CReportSettings& m_settings;
    std::optional<std::int64_t> m_second; // the second being counted; none for untimed messages
    // The round's buckets are the first m_used, in the order they began; those beyond keep their room for the next.
    std::vector<CBucket> m_vecBuckets;
    std::size_t m_used = 0;
    std::uint64_t m_round = 1; // one per second written: a slot of an earlier round is no bucket
    std::unordered_map<std::uint32_t, CSlot> m_mapSlots;
    std::size_t m_lastIndex = SIZE_MAX; // the latest packet's bucket: packets come in runs of one tunnel
    std::vector<const CBucket*> m_vecOrder;
};
