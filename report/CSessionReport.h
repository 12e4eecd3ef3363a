// The host-side session report: fed every message after the listeners have run
// on it, with the message's place (time, file, frame). It only reads the data
// state, so what the listeners see and write is the same with or without it.
//
//     CReportDirectory files(EReportFormat::kJsonLines);
//     if (!files.Open("report", error)) { ... }
//     CSessionReport report(schema, files, settings);
//     for each message: run the listeners, then report.OnMessage(state, place);
//     at the end of each analysis: report.EndAnalysis();   // writes every open record
#pragma once

#include "CMessageView.h"
#include "CNeighbourReport.h"
#include "CSipReport.h"
#include "CTrafficReport.h"
#include "CTunnelReport.h"
#include "ReportAttributes.h"

class CDataState;
class IQelSchemaAccessor2;

class CSessionReport {
public:
    CSessionReport(IQelSchemaAccessor2& schema, IReportSink& sink, const CReportSettings& settings);

    void OnMessage(const CDataState& state, const CMessagePlace& place);
    // The same, the message read through a view (of a copy the report thread takes).
    void OnMessage(const CMessageView& view, const CMessagePlace& place);
    // The time of a message the run does not hand on (another part's): what has lingered or idled out
    // by then leaves, and an open record closed at the end of the input closes at the latest time seen,
    // as in a run that handed on every message.
    void PassTime(const TReportTime& time);
    // Writes every record still open, each with its state as it stands.
    void EndAnalysis();

    // The records written a message at a time (CHeldRecords::kFiles) go to `held` until told
    // otherwise, to be spelt elsewhere and handed to the sink in turn; null: to the sink at once.
    void HoldRecords(CHeldRecords* held) { m_sip.HoldRecords(held); }
    IReportSink& Sink() const { return m_sink; }

    const CReportCounts& Counts() const { return m_counts; }
    // The schema's IDs of what the report reads; fixed once made, so any thread may read them.
    const CReportAttributeIds& AttributeIds() const { return m_ids; }
    // Called with every SIP dialogue as it is written.
    void OnDialogueWritten(CSipReport::FWritten written) { m_sip.OnWritten(std::move(written)); }
    // Called with every SIP message record as it is written.
    void OnSipMessageWritten(CSipReport::FMessageWritten written) { m_sip.OnMessageWritten(std::move(written)); }

private:
    IReportSink& m_sink;
    CReportSettings m_settings;
    CReportAttributeIds m_ids;
    CReportCounts m_counts;
    CTunnelReport m_tunnels;
    CSipReport m_sip;
    CTrafficReport m_traffic;
    CNeighbourReport m_neighbours;
};
