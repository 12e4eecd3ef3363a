// neighbours.jsonl: for each unique-PN list the neighbour listener writes (CDMA,
// EV-DO), a "change" record whenever the list differs from the one before, with
// the PNs added and dropped; at the end of the input a "pn" record for every PN
// seen, with its first and last time and the messages whose list held it. Lists
// hold PNs of 0 to 511, so what is kept is bounded.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "IReportSink.h"
#include "ReportAttributes.h"
#include "ReportMessage.h"

class CMessageView;

class CNeighbourReport {
public:
    explicit CNeighbourReport(IReportSink& sink);

    void OnMessage(const CMessageView& view, const CMessagePlace& place);
    void EndInput();

private:
    struct CPnSeen {
        CMessagePlace m_first;
        TReportTime m_firstTs, m_lastTs;
        std::uint64_t m_count = 0;
    };
    struct CList {
        const char* m_name;
        EReportAttribute m_attribute;
        std::vector<std::int64_t> m_vecPns; // as last written
        bool m_bSeen = false;
        std::map<std::int64_t, CPnSeen> m_mapPns;
    };

    void OnList(CList& list, const CMessagePlace& place);

    IReportSink& m_sink;
    std::vector<CList> m_vecLists;
    std::vector<std::int64_t> m_vecCurrent; // reused for every message
    TReportTime m_latest;
};
