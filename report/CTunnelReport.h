// tunnels.jsonl: one record per A11 session as the tracker keys it (the PSI of
// its registration messages, the GRE key of its packets): its ends, the
// registrations seen, and its packets by direction and indication.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "CLiveRecords.h"
#include "CRecordTable.h"
#include "IReportSink.h"
#include "PacketCounts.h"
#include "ReportSettings.h"

class CMessageView;

// What a message is to the tunnels: the key of the tunnel it belongs to, and the packet counted in it.
struct CTunnelMessage {
    std::optional<std::uint32_t> m_key;
    std::optional<CPacketCount> m_packet; // a GRE packet; none for a registration message
};

class CTunnelReport {
public:
    CTunnelReport(IReportSink& sink, const CReportSettings& settings, CReportCounts& counts);

    // Counts the message in its tunnel.
    CTunnelMessage OnMessage(const CMessageView& view, const CMessagePlace& place);
    // A SIP dialogue began, a task was written, in the tunnel.
    void CountDialogue(std::uint32_t key);
    void CountTask(std::uint32_t key);

    void Expire(const TReportTime& now)
    {
        if (m_live.Due(now, m_settings.m_idleMicroseconds))
            ExpireDue(now);
    }
    void EndInput();

private:
    void ExpireDue(const TReportTime& now);
    struct CTunnel {
        CRecordOrder m_order; // closing time, and the file and frame of the first message
        const std::string* m_pFile = nullptr;
        std::uint32_t m_key = 0;
        std::optional<std::string> m_pcf, m_pdsn, m_subscriber, m_mobileIp;
        TReportTime m_firstTs, m_lastTs, m_deregisteredTs;
        std::uint64_t m_firstFrame = 0, m_lastFrame = 0;
        std::uint64_t m_requests = 0, m_replies = 0, m_updates = 0, m_acks = 0;
        std::map<std::int64_t, std::uint64_t> m_mapReplyCodes;
        std::vector<std::int64_t> m_vecLifetimes; // distinct, in order of first sight
        CPacketCounts m_counts;
        std::uint64_t m_dialogues = 0, m_tasks = 0;
    };

    CTunnel* Touch(std::uint32_t key, const CMessagePlace& place, bool complete);
    void OnRegistration(CTunnel& tunnel, const CMessageView& view, std::uint8_t type, const CMessagePlace& place);
    // The tunnel's ends from a packet between them, when not known yet; `fromPcf`: it went PCF to PDSN.
    static void NoteEnds(CTunnel& tunnel, const std::optional<std::uint32_t>& source,
                         const std::optional<std::uint32_t>& dest, bool fromPcf);
    // What a tunnel leaving means to the others: its key's entry, the counts; when it closes is reckoned from the times
    // returned.
    CClosingTimes Leaving(const CTunnel& tunnel, EClose reason);
    void Close(CTunnel&& tunnel, EClose reason);
    void Write(const CTunnel& tunnel);
    template <typename Fields> static void TunnelFields(Fields& fields, const CTunnel& tunnel);

    IReportSink& m_sink;
    const CReportSettings& m_settings;
    CReportCounts& m_counts;
    CLiveRecords<CTunnel> m_live;
    std::unordered_map<std::uint32_t, CRecordTable<CTunnel>::TId> m_mapKeys;
    std::uint32_t m_lastKey = 0;             // the tunnel of the latest message,
    CRecordTable<CTunnel>::TId m_lastId = 0; // and its record's ID (0: none)
};
