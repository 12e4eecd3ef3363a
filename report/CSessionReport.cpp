#include "CSessionReport.h"

#include "CDataState.h"

CSessionReport::CSessionReport(IQelSchemaAccessor2& schema, IReportSink& sink, const CReportSettings& settings)
    : m_sink(sink), m_settings(settings), m_ids(schema), m_tunnels(sink, m_settings, m_counts),
      m_sip(sink, m_settings, m_counts, m_tunnels), m_traffic(sink, m_settings), m_neighbours(sink)
{
}

void CSessionReport::OnMessage(const CDataState& state, const CMessagePlace& place)
{
    OnMessage(CMessageView(state, m_ids), place);
}

void CSessionReport::OnMessage(const CMessageView& view, const CMessagePlace& place)
{
    // What has lingered or idled out by this message's time leaves first, so that a
    // message of a dialogue that has ended begins a new one.
    m_tunnels.Expire(place.m_time);
    m_sip.Expire(place.m_time);
    const CTunnelMessage tunnel = m_tunnels.OnMessage(view, place);
    if (tunnel.m_packet)
        m_traffic.OnPacket(*tunnel.m_key, *tunnel.m_packet, place);
    m_sip.OnMessage(view, place, tunnel.m_key);
    m_neighbours.OnMessage(view, place);
}

void CSessionReport::PassTime(const TReportTime& time)
{
    m_tunnels.Expire(time);
    m_sip.Expire(time);
}

void CSessionReport::EndAnalysis()
{
    // The dialogues first: their counts go into the tunnels' records.
    m_sip.EndInput();
    m_tunnels.EndInput();
    m_traffic.EndInput();
    m_neighbours.EndInput();
}
