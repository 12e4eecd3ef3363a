/*
 * Follows the PN lists of two attributes and writes a record when a list changes, plus one for
 * each PN at the end of the input. OnMessage reads each list present into m_vecCurrent, which
 * OnList then counts and compares with the list last written. EndInput writes the totals and
 * resets the state, so the object can take another input.
 */
#include "CNeighbourReport.h"

#include <algorithm>
#include <tuple>

#include "CMessageView.h"
#include "ReportFields.h"

namespace {

// The PNs of `of` that `in` does not hold, in the order of `of`.
std::vector<std::int64_t> Missing(const std::vector<std::int64_t>& of, const std::vector<std::int64_t>& in)
{
    // For {1, 2, 3} against {2} this gives {1, 3}. Each lookup is a linear scan, which short lists
    // allow.
    std::vector<std::int64_t> missing;
    for (const std::int64_t pn : of)
        if (std::find(in.begin(), in.end(), pn) == in.end())
            missing.push_back(pn);
    return missing;
}

// The fields a "pn" record has no value for, and a "change" record the other way round.
void NullFields(IRecordFields& fields, std::initializer_list<const char*> names)
{
    // Both kinds of record share one file, so each names the other's fields as null.
    for (const char* name : names)
        fields.Null(name);
}

} // namespace

CNeighbourReport::CNeighbourReport(IReportSink& sink)
    : m_sink(sink), m_vecLists{{"cdma", EReportAttribute::kCdmaUniquePns, {}, false, {}},
                               {"evdo", EReportAttribute::kEvdoUniquePns, {}, false, {}}}
{
}

void CNeighbourReport::OnMessage(const CMessageView& view, const CMessagePlace& place)
{
    // A message without a time leaves the last known one in place.
    if (place.m_time)
        m_latest = place.m_time;
    // An attribute the message lacks is skipped, not taken as an empty list, so it drops no PNs.
    for (CList& list : m_vecLists) {
        if (!view.Has(list.m_attribute))
            continue;
        view.Integers(list.m_attribute, m_vecCurrent);
        OnList(list, place);
    }
}

void CNeighbourReport::OnList(CList& list, const CMessagePlace& place)
{
    // Counting comes before the comparison below, as an unchanged list must still add to its PNs'
    // counts and last times.
    for (const std::int64_t pn : m_vecCurrent) {
        auto [entry, added] = list.m_mapPns.try_emplace(pn);
        if (added) {
            entry->second.m_first = place;
            entry->second.m_firstTs = place.m_time;
        }
        if (place.m_time)
            entry->second.m_lastTs = place.m_time;
        ++entry->second.m_count;
    }
    // m_bSeen lets a first list that is empty be written, though it equals the initial m_vecPns.
    // The comparison heeds order: {1, 2} followed by {2, 1} gives a record with nothing added or
    // dropped.
    if (list.m_bSeen && m_vecCurrent == list.m_vecPns)
        return;
    IRecordFields& fields = m_sink.BeginRecord(EReportFile::kNeighbours);
    PlaceFields(fields, place.m_time, place.m_pFile, place.m_frame);
    fields.Word("kind", "change");
    fields.Word("list", list.m_name);
    fields.Integer("n", static_cast<std::int64_t>(place.m_number));
    fields.Integers("pns", m_vecCurrent);
    fields.Integers("added", Missing(m_vecCurrent, list.m_vecPns));
    fields.Integers("dropped", Missing(list.m_vecPns, m_vecCurrent));
    NullFields(fields, {"pn", "first_ts", "last_ts", "count"});
    m_sink.EndRecord();
    // Replaced only after both differences are written, since they need the former list.
    list.m_vecPns = m_vecCurrent;
    list.m_bSeen = true;
}

void CNeighbourReport::EndInput()
{
    for (CList& list : m_vecLists) {
        // In order of first sight, as every file's records are ordered by their first message.
        std::vector<const std::pair<const std::int64_t, CPnSeen>*> pns;
        for (const auto& entry : list.m_mapPns)
            pns.push_back(&entry);
        // The map runs in PN order, so its entries are sorted by file index and frame; PNs first
        // seen in the same frame fall back to PN order.
        std::sort(pns.begin(), pns.end(), [](const auto* a, const auto* b) {
            return std::tie(a->second.m_first.m_fileIndex, a->second.m_first.m_frame, a->first) <
                   std::tie(b->second.m_first.m_fileIndex, b->second.m_first.m_frame, b->first);
        });
        for (const auto* entry : pns) {
            const CPnSeen& seen = entry->second;
            IRecordFields& fields = m_sink.BeginRecord(EReportFile::kNeighbours);
            // The record carries the latest time of the input but the file and frame where the PN
            // was first seen.
            PlaceFields(fields, m_latest, seen.m_first.m_pFile, seen.m_first.m_frame);
            fields.Word("kind", "pn");
            fields.Word("list", list.m_name);
            NullFields(fields, {"n", "pns", "added", "dropped"});
            fields.Integer("pn", entry->first);
            fields.Time("first_ts", seen.m_firstTs);
            fields.Time("last_ts", seen.m_lastTs);
            fields.Integer("count", static_cast<std::int64_t>(seen.m_count));
            m_sink.EndRecord();
        }
        // Cleared only now, because the sorted pointers refer to the map's entries.
        list.m_mapPns.clear();
        list.m_vecPns.clear();
        list.m_bSeen = false;
    }
    m_latest.reset();
}
