// The life of one kind of record: the live table (CRecordTable) and the queue of
// closed ones (CClosingQueue), with the latest capture time that closing times
// are reckoned from. The owner says what a record leaving means to it (`close`)
// and how one is written (`write`).
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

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

    // Closes and writes every record; the next analysis's times stand on their own.
    template <typename Close, typename Write> void EndInput(Close&& close, Write&& write)
    {
        m_table.CloseAll(close);
        m_queue.ReleaseAll(write);
        m_latest.reset();
    }

    // Queues a record that left for `reason`, with its closing time (ClosingTime of its completion and last
    // activity); returns how many records were written ahead of their turn to keep the queue within its cap.
    template <typename Write>
    std::uint64_t Queue(Record&& record, EClose reason, const TReportTime& completed, const TReportTime& last,
                        std::int64_t idle, Write&& write)
    {
        record.m_order.m_ts = ClosingTime(reason, completed, last, idle, m_latest);
        return m_queue.Push(std::move(record), write);
    }

private:
    CRecordTable<Record> m_table;
    CClosingQueue<Record> m_queue;
    TReportTime m_latest; // the latest capture time seen
};
