#include "CSessionReport.h"

#include "CDataState.h"

CSessionReport::CSessionReport(IQelSchemaAccessor2& schema, IReportSink& sink, const CReportSettings& settings)
    : m_settings(settings), m_ids(schema), m_tunnels(sink, m_settings, m_counts),
      m_sip(sink, m_settings, m_counts, m_tunnels)
{
}

void CSessionReport::OnMessage(const CDataState& state, const CMessagePlace& place)
{
    const CMessageView view(state, m_ids);
    // What has lingered or idled out by this message's time leaves first, so that a
    // message of a dialogue that has ended begins a new one.
    m_tunnels.Expire(place.m_time);
    m_sip.Expire(place.m_time);
    const std::optional<std::uint32_t> tunnel = m_tunnels.OnMessage(view, place);
    m_sip.OnMessage(view, place, tunnel);
}

void CSessionReport::EndAnalysis()
{
    // The dialogues first: their counts go into the tunnels' records.
    m_sip.EndInput();
    m_tunnels.EndInput();
}
