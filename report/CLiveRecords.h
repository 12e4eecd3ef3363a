// The life of one kind of record: the live table (CRecordTable) and the queue of
// closed ones (CClosingQueue), with the latest capture time that closing times
// are reckoned from. The owner says what a record leaving means to it (`close`)
// and how one is written (`write`).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "CClosingQueue.h"
#include "CRecordTable.h"
#include "ReportSettings.h"

template <typename Record> class CLiveRecords {
public:
    CLiveRecords(std::size_t cap, std::size_t queueCap) : m_table(cap), m_queue(queueCap) {}

    CRecordTable<Record>& Table() { return m_table; }

    // Notes the time of a message, and whether Expire at it would close or write anything: asked
    // for every message, so that the owner calls Expire only when it would.
    bool Due(const TReportTime& now, std::int64_t idle)
    {
        if (!now)
            return false;
        m_latest = now;
        return m_table.Due(*now, kSipLingerMicroseconds, idle) || m_queue.Due(*now, kSipLingerMicroseconds);
    }
    // Closes what has lingered or idled out by `now`, then writes what no live record can precede.
    template <typename Close, typename Write>
    void Expire(const TReportTime& now, std::int64_t idle, Close&& close, Write&& write)
    {
        if (now)
            m_latest = now;
        m_table.Expire(now, kSipLingerMicroseconds, idle, close);
        m_queue.Release(now, kSipLingerMicroseconds, write);
    }

    // Closes and writes every record; the next analysis's times stand on their own. `leave(Record&)` does
    // what a record leaving at the end means to the owner and returns its CClosingTimes. Returns how many
    // records were written ahead of their turn to keep the queue within its cap.
    template <typename Leave, typename Write> std::uint64_t EndInput(Leave&& leave, Write&& write)
    {
        std::uint64_t early = 0;
        if (m_table.Size() > m_queue.Room()) {
            // The queue would overflow: each record goes through it, the earliest written as room is needed.
            m_table.CloseAll([&](Record&& record, EClose reason) {
                const CClosingTimes times = leave(record);
                early += Queue(std::move(record), reason, times, 0, write);
            });
            m_queue.ReleaseAll(write);
        } else {
            // All close at once: ordered by one sort, written from where they stand.
            std::vector<std::pair<CRecordOrder, const Record*>> ending;
            ending.reserve(m_table.Size());
            m_table.CloseAllInPlace(
                [&](Record& record) {
                    record.m_order.m_ts = ClosingTime(EClose::kEnd, leave(record), 0, m_latest);
                    ending.emplace_back(record.m_order, &record);
                },
                [&] {
                    std::sort(ending.begin(), ending.end(),
                              [](const auto& a, const auto& b) { return a.first < b.first; });
                    m_queue.ReleaseAllWith(ending, write);
                });
        }
        m_latest.reset();
        return early;
    }

    // Queues a record that left for `reason`, with its closing time (ClosingTime of `times`); returns how
    // many records were written ahead of their turn to keep the queue within its cap.
    template <typename Write>
    std::uint64_t Queue(Record&& record, EClose reason, const CClosingTimes& times, std::int64_t idle, Write&& write)
    {
        record.m_order.m_ts = ClosingTime(reason, times, idle, m_latest);
        return m_queue.Push(std::move(record), write);
    }

private:
    CRecordTable<Record> m_table;
    CClosingQueue<Record> m_queue;
    TReportTime m_latest; // the latest capture time seen
};
