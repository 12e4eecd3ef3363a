// The packet-data listener. It learns the two tunnel ends of every A11 session
// from registration signalling, tells downlink from uplink for UDP and
// GRE-carried packets, records the application's UDP port and protocol
// indication, and gives SIP traffic its session IDs.
//
// Its only memory between messages is two tables keyed by the A11 session key
// (the PSI of registration messages, which GRE-carried packets of the same
// session carry as their GRE key). Each instance has tables of its own.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "IQelDataStateListener.h"
#include "PacketDataCodes.h"
#include "SeededHash.h"

class CListenerPTTSessionTracker : public IQelDataStateListener {
public:
    CListenerPTTSessionTracker();

    IQelDataStateListener* Clone() override;
    ~CListenerPTTSessionTracker() override;
    // Always takes part; learned tables survive a repeated Initialize.
    bool Initialize(IQelDataState* state) override;
    void OnMessage(IQelDataState* state) override;
    // Forgets every learned tunnel end.
    void Reset(std::int32_t reason) override;
    ListenerRequirements* GetRequirements(std::int32_t reserved) override;

    // The learned address, or -1 when the key has no entry (stored addresses are always positive).
    std::int64_t LookupUplinkSourceAddress(std::uint32_t key) const;
    std::int64_t LookupUplinkDestAddress(std::uint32_t key) const;

private:
    // Keys come from captured packets, so their hash is seeded.
    using CAddressMap = std::unordered_map<std::uint32_t, std::int64_t, CSeededHash>;

    std::uint8_t ResolveDirection(IQelDataState* state);
    void TrackSipSession(IQelDataState* state);
    // Keeps each positive end under the session key, replacing what the key held.
    void LearnTunnelEnds(std::uint32_t key, std::int64_t uplinkSource, std::int64_t uplinkDest);

    // Per session key: the sending end of uplink traffic, and its receiving end.
    CAddressMap m_mapUplinkSourceAddress;
    CAddressMap m_mapUplinkDestAddress;
};
