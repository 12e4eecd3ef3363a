// Which messages a run keeps: their output lines, and with -w their frames. Each
// kind given is a list of alternatives; a message must meet every kind given.
// Message kinds read the message's data state after the listeners wrote to it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "SelectionKinds.h"
#include "capture/CaptureTime.h"

class CDataState;
class CLearntCalls;
class IQelSchemaAccessor2;

class CSelection {
public:
    // Adds a value of a kind; false, with `error` saying why, for one no message could match.
    // A state's name is the caller's to check against the report's states.
    bool Add(ESelectionKind kind, std::string_view text, std::string& error);
    // Widens each selected call to its tunnel: its A11 messages, and its GRE packets within the call's span.
    void WidenToTunnels() { m_bWithTunnel = true; }
    bool WidensToTunnels() const { return m_bWithTunnel; }
    const std::vector<std::string>& States() const { return m_vecStates; }
    // Whether the calls must have ended to be known: --state and --with-tunnel read the inputs twice.
    bool NeedsFirstPass() const { return Has(ESelectionKind::kState) || m_bWithTunnel; }
    // The selection of the first pass: every kind but the state, without widening.
    CSelection FirstPass() const;
    // What the first pass learnt (outlives the selection); until given, --state picks nothing.
    void UseLearnt(const CLearntCalls* learnt) { m_pLearnt = learnt; }
    // No kind given: every message is picked.
    bool Empty() const;
    bool Has(ESelectionKind kind) const { return m_given[static_cast<std::size_t>(kind)]; }
    const std::vector<std::string>& Filters() const { return m_vecFilters; }

    // Resolves the attributes it reads; before the first Picks.
    void ResolveIds(IQelSchemaAccessor2& schema);
    // Whether the message is picked: `number` is its number in the run, `time` null for a message
    // without one, `filterPassed` whether one of its frames passed a -f filter.
    bool Picks(const CDataState& state, std::uint64_t number, const CCaptureTime* time, bool filterPassed) const;

private:
    bool PicksByKinds(const CDataState& state, std::uint64_t number, const CCaptureTime* time, bool filterPassed) const;
    // Whether the message belongs to a selected call's tunnel (--with-tunnel).
    bool InSelectedTunnel(const CDataState& state, const CCaptureTime* time) const;
    // The PCF and PDSN ends of a message, 0 when it shows none.
    void TunnelEnds(const CDataState& state, std::uint32_t& pcf, std::uint32_t& pdsn) const;

    bool m_given[kSelectionKindCount] = {};
    std::vector<std::string> m_vecCalls;
    std::vector<std::int64_t> m_vecSessions;
    std::vector<std::int64_t> m_vecTasks;
    std::vector<std::uint32_t> m_vecTunnels;
    std::vector<std::uint32_t> m_vecPcfs;
    std::vector<std::uint32_t> m_vecPdsns;
    std::vector<CCaptureTime> m_vecFrom;
    std::vector<CCaptureTime> m_vecUntil;
    std::vector<std::string> m_vecFilters;
    std::vector<std::string> m_vecStates;
    bool m_bWithTunnel = false;
    const CLearntCalls* m_pLearnt = nullptr;

    struct CIds {
        std::int32_t m_callId = 0;
        std::int32_t m_sipSessionId = 0;
        std::int32_t m_applicationSessionId = 0;
        std::int32_t m_taskId = 0;
        std::int32_t m_a11Key = 0;
        std::int32_t m_greKey = 0;
        std::int32_t m_direction = 0;
        std::int32_t m_nwSource = 0;
        std::int32_t m_nwDest = 0;
        std::int32_t m_sourceUl = 0;
        std::int32_t m_destUl = 0;
        std::int32_t m_sourceDl = 0;
        std::int32_t m_destDl = 0;
    } m_ids;
};
