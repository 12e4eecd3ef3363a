// traffic.jsonl: per second of capture time and per tunnel, its GRE packets and
// bytes by direction and indication. A second's records are written once a
// message of a later second comes (a late packet counts in the second at hand),
// in order of their first messages; messages without a time count in one
// untimed bucket per tunnel until the first time comes, and after it in the
// second at hand.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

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
        CPacketCounts m_counts;
    };

    void Flush();

    IReportSink& m_sink;
    const CReportSettings& m_settings;
    std::optional<std::int64_t> m_second;                    // the second being counted; none for untimed messages
    std::unordered_map<std::uint32_t, CBucket> m_mapBuckets; // by tunnel, at most the tunnel cap
};
