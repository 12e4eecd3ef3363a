#include "CTrafficReport.h"

#include <algorithm>
#include <vector>

#include "ReportFields.h"

CTrafficReport::CTrafficReport(IReportSink& sink, const CReportSettings& settings) : m_sink(sink), m_settings(settings)
{
}

void CTrafficReport::OnPacket(std::uint32_t tunnel, const CPacketCount& packet, const CMessagePlace& place)
{
    if (place.m_time) {
        // Seconds since the epoch, rounded down also before it.
        const std::int64_t second =
            *place.m_time / kMicrosecondsPerSecond - (*place.m_time % kMicrosecondsPerSecond < 0);
        if (m_second != second && (!m_second || second > *m_second)) {
            Flush();
            m_second = second;
        }
    }
    auto found = m_mapBuckets.find(tunnel);
    if (found == m_mapBuckets.end()) {
        // At the cap the second's counts so far are written, and counting starts afresh.
        if (m_mapBuckets.size() >= m_settings.m_maxTunnels)
            Flush();
        found = m_mapBuckets.emplace(tunnel, CBucket{CRecordOrder::Of(place), place.m_pFile, place.m_frame, {}}).first;
    }
    found->second.m_counts.Add(packet);
}

void CTrafficReport::EndInput()
{
    Flush();
    m_second.reset();
}

void CTrafficReport::Flush()
{
    std::vector<std::pair<const std::uint32_t, CBucket>*> buckets;
    for (auto& entry : m_mapBuckets)
        buckets.push_back(&entry);
    std::sort(buckets.begin(), buckets.end(),
              [](const auto* a, const auto* b) { return a->second.m_first < b->second.m_first; });
    const TReportTime closed = m_second ? TReportTime((*m_second + 1) * kMicrosecondsPerSecond) : std::nullopt;
    for (const auto* entry : buckets) {
        const CBucket& bucket = entry->second;
        IRecordFields& fields = m_sink.BeginRecord(EReportFile::kTraffic);
        PlaceFields(fields, closed, bucket.m_pFile, bucket.m_frame);
        if (m_second)
            fields.Integer("second", *m_second);
        else
            fields.Null("second");
        fields.Integer("tunnel", entry->first);
        bucket.m_counts.Write(fields);
        m_sink.EndRecord();
    }
    m_mapBuckets.clear();
}
