// What a run given --partition K/N analyses: the traffic of the tunnels whose
// outer address pair falls in its part (PartitionKey.h), and, in part 0, every
// message outside any tunnel.
//
// A capture's frame is judged by its outer IPv4 header: GRE goes with its
// address pair, so does UDP to or from the A11 port (699), and so does a later
// fragment (no UDP header of its own) of a UDP datagram between two ends that
// already exchanged A11; everything else (plain SIP, other protocols, frames
// without IPv4) is part 0's. A recording's message goes with its pair when it
// holds both outer addresses (ATTR_ID_NW_SOURCE_ADDRESS, ATTR_ID_NW_DEST_ADDRESS)
// and is A11 (ATTR_ID_A11_MESSAGE_TYPE) or GRE-carried (ATTR_ID_GRE_KEY); every
// other message is part 0's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_set>

#include "IOuterFilter.h"
#include "PartitionKey.h"
#include "SeededHash.h"

class CDataState;
class IQelSchemaAccessor2;

class CPartitionFilter final : public IOuterFilter {
public:
    // At most this many address pairs are remembered as A11 ends (for later fragments): a run holds
    // a few PCF-PDSN pairs, and every run of the capture remembers the same ones.
    static constexpr std::size_t kMaxA11Pairs = 65536;

    CPartitionFilter(const CPartition& partition, IQelSchemaAccessor2& schema);

    bool Keeps(const CIpv4Packet* outer) override;
    // Whether a recording's message is this part's.
    bool KeepsMessage(const CDataState& state) const;

    const CPartition& Partition() const { return m_partition; }

private:
    bool PairIsMine(std::uint32_t address, std::uint32_t otherAddress) const
    {
        return PartOfTunnel(address, otherAddress, m_partition.m_parts) == m_partition.m_part;
    }
    bool OutsideIsMine() const { return m_partition.m_part == 0; }
    static std::uint64_t PairKey(std::uint32_t address, std::uint32_t otherAddress);

    CPartition m_partition;
    std::int32_t m_sourceId;
    std::int32_t m_destinationId;
    std::int32_t m_a11TypeId;
    std::int32_t m_greKeyId;
    std::unordered_set<std::uint64_t, CSeededHash> m_setA11Pairs;
};
