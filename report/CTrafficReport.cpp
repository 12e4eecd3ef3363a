/*
 * Counts GRE packets per tunnel for one second of capture time at a time and writes the second's
 * counts once a later second begins. OnPacket settles which second is at hand, BucketOf finds or
 * begins the tunnel's bucket in it, and Flush writes the buckets and opens a new round in which
 * they are used again. EndInput has to follow the last packet, or the counts still held are not
 * written.
 */
#include "CTrafficReport.h"

#include <algorithm>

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
        // Only a later second, or the first time seen, closes the counts at hand. Flush comes
        // before the new value is set because it stamps the records with m_second. Rounding down
        // puts -1 microsecond in second -1, not 0.
        if (m_second != second && (!m_second || second > *m_second)) {
            Flush();
            m_second = second;
        }
    }
    BucketOf(tunnel, place).m_counts.Add(packet);
}

CTrafficReport::CBucket& CTrafficReport::BucketOf(std::uint32_t tunnel, const CMessagePlace& place)
{
    if (m_lastIndex < m_used && m_vecBuckets[m_lastIndex].m_tunnel == tunnel)
        return m_vecBuckets[m_lastIndex];
    auto slot = m_mapSlots.find(tunnel);
    if (slot == m_mapSlots.end() || slot->second.m_round != m_round) {
        // At the cap the second's counts so far are written, and counting starts afresh.
        if (m_used >= m_settings.m_maxTunnels) {
            // Flush can clear m_mapSlots, so the slot has to be looked up again after it.
            Flush();
            slot = m_mapSlots.find(tunnel);
        }
        if (slot == m_mapSlots.end())
            slot = m_mapSlots.emplace(tunnel, CSlot{}).first;
        slot->second = CSlot{m_round, m_used};
        if (m_used == m_vecBuckets.size())
            m_vecBuckets.emplace_back();
        CBucket& bucket = m_vecBuckets[m_used++];
        bucket.m_first = CRecordOrder::Of(place);
        bucket.m_pFile = place.m_pFile;
        bucket.m_frame = place.m_frame;
        bucket.m_tunnel = tunnel;
        // A bucket used before still holds an earlier round's counts.
        bucket.m_counts.Clear();
    }
    m_lastIndex = slot->second.m_index;
    return m_vecBuckets[m_lastIndex];
}

void CTrafficReport::EndInput()
{
    Flush();
    m_second.reset();
}

void CTrafficReport::Flush()
{
    // Buckets begin in the order of their messages, which is nearly always the order of their times.
    m_vecOrder.clear();
    for (std::size_t i = 0; i < m_used; ++i)
        m_vecOrder.push_back(&m_vecBuckets[i]);
    const auto earlier = [](const CBucket* a, const CBucket* b) { return a->m_first < b->m_first; };
    if (!std::is_sorted(m_vecOrder.begin(), m_vecOrder.end(), earlier))
        std::sort(m_vecOrder.begin(), m_vecOrder.end(), earlier);
    // Stamped with the end of the second: second 5 gives 6000000 microseconds.
    const TReportTime closed = m_second ? TReportTime((*m_second + 1) * kMicrosecondsPerSecond) : std::nullopt;
    for (const CBucket* bucket : m_vecOrder) {
        WriteRecord(m_sink, EReportFile::kTraffic, [&](auto& fields) {
            PlaceFields(fields, closed, bucket->m_pFile, bucket->m_frame);
            IntegerOrNull(fields, "second", m_second);
            fields.Integer("tunnel", bucket->m_tunnel);
            bucket->m_counts.Write(fields);
        });
    }
    // The slots of tunnels gone quiet are forgotten once they far outnumber a second's.
    constexpr std::size_t kKeptSlots = 4096;
    if (m_mapSlots.size() > kKeptSlots && m_mapSlots.size() > 4 * m_used)
        m_mapSlots.clear();
    m_used = 0;
    m_lastIndex = SIZE_MAX;
    // Makes all slots stale at once, without a walk through the map.
    ++m_round;
}
