// Closed records waiting to be written in order of (closing time, file, frame).
// A record is written once no record still live can close before it: when its
// closing time lies `horizon` microseconds behind the capture time, the longest
// any live record lingers or idles. A record without a time waits for the end.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <tuple>
#include <vector>

#include "ReportMessage.h"

struct CRecordOrder {
    TReportTime m_ts;           // closing time
    std::uint32_t m_file = 0;   // the input's index in the run
    std::uint64_t m_frame = 0;  // of the record's first message

    bool operator<(const CRecordOrder& other) const
    {
        return std::tie(m_ts, m_file, m_frame) < std::tie(other.m_ts, other.m_file, other.m_frame);
    }
};

template <typename Record> class CClosingQueue {
public:
    // `Record` has m_order, a CRecordOrder.
    void Push(Record&& record)
    {
        m_vecHeap.push_back(std::move(record));
        std::push_heap(m_vecHeap.begin(), m_vecHeap.end(), Later);
    }

    // Writes, in order, every record closed `horizon` or more before `now`.
    template <typename Write> void Release(const TReportTime& now, std::int64_t horizon, Write&& write)
    {
        if (!now)
            return;
        while (!m_vecHeap.empty() && m_vecHeap.front().m_order.m_ts &&
               *m_vecHeap.front().m_order.m_ts <= *now - horizon)
            PopTo(write);
    }

    template <typename Write> void ReleaseAll(Write&& write)
    {
        while (!m_vecHeap.empty())
            PopTo(write);
    }

private:
    static bool Later(const Record& a, const Record& b) { return b.m_order < a.m_order; }

    template <typename Write> void PopTo(Write& write)
    {
        std::pop_heap(m_vecHeap.begin(), m_vecHeap.end(), Later);
        Record record = std::move(m_vecHeap.back());
        m_vecHeap.pop_back();
        write(record);
    }

    std::vector<Record> m_vecHeap;
};
