// The live records of one kind. Open records and complete ones (lingering for
// late retransmissions) each sit in a list in order of last activity, so that
// the records due to leave are always at the fronts. A record leaves by
// lingering out after completion, by idling out, by giving way to a newer one
// when the table is at its cap, or at the end of the input; it is handed to the
// owner's `close(Record&&, EClose)` as it leaves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <unordered_map>
#include <utility>

#include "ReportMessage.h"

enum class EClose { kLingered, kIdle, kGaveWay, kEnd };

// What a leaving record's closing time is reckoned from: its completion, if any, and its last activity.
struct CClosingTimes {
    TReportTime m_completed;
    TReportTime m_last;
};

// When a record that leaves for `reason` closed: at its completion (`completed`, when
// it lingered out or the input ended after it), idle microseconds after its last
// activity, else at the latest time seen (giving way, or open at the end).
inline TReportTime ClosingTime(EClose reason, const CClosingTimes& times, std::int64_t idle, const TReportTime& latest)
{
    if (times.m_completed && (reason == EClose::kLingered || reason == EClose::kEnd))
        return times.m_completed;
    if (reason == EClose::kIdle && times.m_last)
        return *times.m_last + idle;
    return latest ? latest : times.m_last;
}

template <typename Record> class CRecordTable {
public:
    using TId = std::uint64_t;

    explicit CRecordTable(std::size_t cap) : m_cap(cap) {}

    std::size_t Size() const { return m_mapIndex.size(); }

    Record* Find(TId id)
    {
        TEntry entry;
        return Locate(id, entry) ? &entry->m_record : nullptr;
    }

    // Adds an open record as the most recently active; at the cap the least recently active gives way first.
    template <typename Close> TId Add(Record&& record, const TReportTime& now, Close&& close)
    {
        if (m_mapIndex.size() >= m_cap) {
            std::list<CEntry>& oldest = OldestList();
            Leave(oldest, oldest.begin(), EClose::kGaveWay, close);
        }
        const TId id = ++m_lastId;
        m_listOpen.push_back(CEntry{id, now, false, std::move(record)});
        m_mapIndex.emplace(id, std::prev(m_listOpen.end()));
        return id;
    }

    // The record was active at `now`; `complete` moves it among the lingering. Returns it, or null.
    Record* Touch(TId id, const TReportTime& now, bool complete)
    {
        TEntry entry;
        if (!Locate(id, entry))
            return nullptr;
        std::list<CEntry>& from = entry->m_bComplete ? m_listComplete : m_listOpen;
        if (now)
            entry->m_last = now;
        entry->m_bComplete = entry->m_bComplete || complete;
        std::list<CEntry>& to = entry->m_bComplete ? m_listComplete : m_listOpen;
        if (&from != &to || std::next(entry) != to.end())
            to.splice(to.end(), from, entry);
        return &entry->m_record;
    }

    // Closes what has lingered `linger` or idled `idle` microseconds by `now`.
    template <typename Close> void Expire(const TReportTime& now, std::int64_t linger, std::int64_t idle, Close&& close)
    {
        if (!now)
            return;
        ExpireList(m_listComplete, *now - linger, EClose::kLingered, close);
        ExpireList(m_listOpen, *now - idle, EClose::kIdle, close);
    }

    // Whether Expire at `now` would close anything: only the lists' fronts are ever looked at.
    bool Due(std::int64_t now, std::int64_t linger, std::int64_t idle) const
    {
        return FrontDue(m_listComplete, now - linger) || FrontDue(m_listOpen, now - idle);
    }

    // Closes every record, the complete ones first.
    template <typename Close> void CloseAll(Close&& close)
    {
        while (!m_listComplete.empty())
            Leave(m_listComplete, m_listComplete.begin(), EClose::kEnd, close);
        while (!m_listOpen.empty())
            Leave(m_listOpen, m_listOpen.begin(), EClose::kEnd, close);
    }
    // The same, every record closed where it stands rather than moved out one by one: the table
    // forgets them all (none is found any more), hands each to `leave(Record&)`, the complete ones
    // first, calls `written()` while they still stand, and then frees them together.
    template <typename Leave, typename Written> void CloseAllInPlace(Leave&& leave, Written&& written)
    {
        m_mapIndex.clear();
        m_foundId = 0;
        for (std::list<CEntry>* list : {&m_listComplete, &m_listOpen})
            for (CEntry& entry : *list)
                leave(entry.m_record);
        written();
        m_listComplete.clear();
        m_listOpen.clear();
    }

private:
    struct CEntry {
        TId m_id;
        TReportTime m_last;
        bool m_bComplete;
        Record m_record;
    };
    using TEntry = typename std::list<CEntry>::iterator;

    // The entry of a live record; false when it has none. Messages come in runs of one record:
    // the latest one found is at hand without a lookup (moving between the lists keeps it valid).
    bool Locate(TId id, TEntry& entry)
    {
        if (id == 0 || id != m_foundId) {
            const auto found = m_mapIndex.find(id);
            if (found == m_mapIndex.end())
                return false;
            m_foundId = id;
            m_found = found->second;
        }
        entry = m_found;
        return true;
    }

    // The list whose front was active least recently (a record without a time counts as oldest).
    std::list<CEntry>& OldestList()
    {
        if (m_listComplete.empty())
            return m_listOpen;
        if (m_listOpen.empty())
            return m_listComplete;
        const TReportTime& open = m_listOpen.front().m_last;
        const TReportTime& complete = m_listComplete.front().m_last;
        return open < complete ? m_listOpen : m_listComplete;
    }

    static bool FrontDue(const std::list<CEntry>& list, std::int64_t before)
    {
        return !list.empty() && list.front().m_last && *list.front().m_last <= before;
    }

    template <typename Close> void ExpireList(std::list<CEntry>& list, std::int64_t before, EClose reason, Close& close)
    {
        while (FrontDue(list, before))
            Leave(list, list.begin(), reason, close);
    }

    template <typename Close>
    void Leave(std::list<CEntry>& list, typename std::list<CEntry>::iterator entry, EClose reason, Close& close)
    {
        // No longer found, but still in its list while the owner takes it: one move, not two.
        if (entry->m_id == m_foundId)
            m_foundId = 0;
        m_mapIndex.erase(entry->m_id);
        close(std::move(entry->m_record), reason);
        list.erase(entry);
    }

    std::size_t m_cap;
    std::list<CEntry> m_listOpen;
    std::list<CEntry> m_listComplete;
    std::unordered_map<TId, typename std::list<CEntry>::iterator> m_mapIndex;
    TId m_lastId = 0;
    TId m_foundId = 0; // 0: none at hand
    TEntry m_found;
};
