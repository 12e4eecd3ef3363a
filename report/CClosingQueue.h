// Closed records waiting to be written in order of (closing time, file, frame).
// A record closes at the message that completes it, when it idles out (its last
// activity plus the idle time), when it gives way at a cap (the time then), or
// at the end of the input (the latest time seen). No record still live can close
// earlier than `horizon` (the SIP linger) before the capture time, so a record
// whose closing time lies that far behind is written. Records without a time, and
// any beyond the queue's cap, are written earliest first as room is needed.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "ReportMessage.h"

struct CRecordOrder {
    TReportTime m_ts;          // closing time; a record without one sorts first
    std::uint32_t m_file = 0;  // the input's index in the run
    std::uint64_t m_frame = 0; // of the record's first message
    std::uint32_t m_inFrame = 0;

    static CRecordOrder Of(const CMessagePlace& first)
    {
        return {first.m_time, first.m_fileIndex, first.m_frame, first.m_inFrame};
    }

    bool operator<(const CRecordOrder& other) const
    {
        return std::tie(m_ts, m_file, m_frame, m_inFrame) <
               std::tie(other.m_ts, other.m_file, other.m_frame, other.m_inFrame);
    }
};

template <typename Record> class CClosingQueue {
public:
    explicit CClosingQueue(std::size_t cap) : m_cap(cap) {}

    // `Record` has m_order, a CRecordOrder. Returns how many records it wrote early to stay within the cap.
    template <typename Write> std::uint64_t Push(Record&& record, Write&& write)
    {
        const CRecordOrder order = record.m_order;
        // Records are large: the heap moves only their order and a pointer.
        m_vecHeap.push_back(CQueued{order, std::make_unique<Record>(std::move(record))});
        std::push_heap(m_vecHeap.begin(), m_vecHeap.end(), Later);
        std::uint64_t early = 0;
        while (m_vecHeap.size() > m_cap) {
            PopTo(write);
            ++early;
        }
        return early;
    }

    // Writes, in order, every record closed `horizon` or more before `now`, and those
    // closed before the input had any time.
    template <typename Write> void Release(const TReportTime& now, std::int64_t horizon, Write&& write)
    {
        if (!now)
            return;
        while (Due(*now, horizon))
            PopTo(write);
    }
    // Whether Release at `now` would write anything.
    bool Due(std::int64_t now, std::int64_t horizon) const
    {
        return !m_vecHeap.empty() &&
               (!m_vecHeap.front().m_order.m_ts || *m_vecHeap.front().m_order.m_ts <= now - horizon);
    }

    template <typename Write> void ReleaseAll(Write&& write)
    {
        while (!m_vecHeap.empty())
            PopTo(write);
    }

    // How many more records the queue takes before it writes one early.
    std::size_t Room() const { return m_cap > m_vecHeap.size() ? m_cap - m_vecHeap.size() : 0; }
    // Writes every record queued and every one of `others` (records that stand elsewhere, in order), all
    // in order: one sort in place of a push and a pop each. The queue is empty afterwards.
    template <typename Write>
    void ReleaseAllWith(const std::vector<std::pair<CRecordOrder, const Record*>>& others, Write&& write)
    {
        // Sorted by Later, the earliest is at the back.
        std::sort_heap(m_vecHeap.begin(), m_vecHeap.end(), Later);
        auto queued = m_vecHeap.rbegin();
        for (const auto& [order, record] : others) {
            for (; queued != m_vecHeap.rend() && queued->m_order < order; ++queued)
                write(*queued->m_pRecord);
            write(*record);
        }
        for (; queued != m_vecHeap.rend(); ++queued)
            write(*queued->m_pRecord);
        m_vecHeap.clear();
    }

private:
    struct CQueued {
        CRecordOrder m_order;
        std::unique_ptr<Record> m_pRecord;
    };

    static bool Later(const CQueued& a, const CQueued& b) { return b.m_order < a.m_order; }

    template <typename Write> void PopTo(Write& write)
    {
        std::pop_heap(m_vecHeap.begin(), m_vecHeap.end(), Later);
        const std::unique_ptr<Record> record = std::move(m_vecHeap.back().m_pRecord);
        m_vecHeap.pop_back();
        write(*record);
    }

    std::size_t m_cap;
    std::vector<CQueued> m_vecHeap;
};
