// Packets and bytes counted by direction, then by indication: how tunnels.jsonl and
// traffic.jsonl both count a tunnel's GRE packets.
#pragma once

#include <cstdint>

#include "IReportSink.h"

// One GRE packet of a tunnel as it is counted.
struct CPacketCount {
    EReportDirection m_direction;
    std::int64_t m_indication;
    std::uint64_t m_bytes; // the innermost IPv4 packet's total length, 0 when unknown
};

struct CPacketCounts {
    TDirectionCounts m_packets;
    TDirectionCounts m_bytes;

    void Add(const CPacketCount& packet)
    {
        const auto direction = static_cast<std::size_t>(packet.m_direction);
        AddIndicationCount(m_packets[direction], packet.m_indication, 1);
        AddIndicationCount(m_bytes[direction], packet.m_indication, packet.m_bytes);
    }
    // No counts, their room kept.
    void Clear()
    {
        for (TDirectionCounts* counts : {&m_packets, &m_bytes})
            for (TIndicationCounts& byIndication : *counts)
                byIndication.clear();
    }
    template <typename Fields> void Write(Fields& fields) const
    {
        fields.DirectionCounts("packets", m_packets);
        fields.DirectionCounts("bytes", m_bytes);
    }
};
