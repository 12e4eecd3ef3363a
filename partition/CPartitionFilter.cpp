/*
 * Decides which frames and messages belong to this part. Both entry points reduce the question to
 * one of two tests: PairIsMine for tunnel traffic, OutsideIsMine for the rest. Keeps also learns
 * address pairs as it goes, so frames must be given in capture order.
 */
#include "CPartitionFilter.h"

#include "CDataState.h"
#include "DecodeAttributes.h"
#include "StateRead.h"
#include "a11/A11.h"
#include "udp/Udp.h"

CPartitionFilter::CPartitionFilter(const CPartition& partition, IQelSchemaAccessor2& schema) : m_partition(partition)
{
    const CDecodeAttributeIds ids(schema);
    m_sourceId = ids[EDecodeAttribute::kNwSourceAddress];
    m_destinationId = ids[EDecodeAttribute::kNwDestAddress];
    m_a11TypeId = ids[EDecodeAttribute::kA11MessageType];
    m_greKeyId = ids[EDecodeAttribute::kGreKey];
}

// Puts the lower address in the high 32 bits, so both directions share a key: (1, 2) and (2, 1)
// give 4294967298.
std::uint64_t CPartitionFilter::PairKey(std::uint32_t address, std::uint32_t otherAddress)
{
    if (otherAddress < address)
        return std::uint64_t{otherAddress} << 32 | address;
    return std::uint64_t{address} << 32 | otherAddress;
}

bool CPartitionFilter::Keeps(const CIpv4Packet* outer)
{
    if (outer == nullptr)
        return OutsideIsMine();
    if (outer->m_protocol == kIpProtocolGre)
        return PairIsMine(outer->m_source, outer->m_destination);
    if (outer->m_protocol != kIpProtocolUdp)
        return OutsideIsMine();
    const std::uint64_t pair = PairKey(outer->m_source, outer->m_destination);
    if (outer->m_fragmentOffset != 0)
        return m_setA11Pairs.count(pair) != 0 ? PairIsMine(outer->m_source, outer->m_destination) : OutsideIsMine();
    const CUdpDatagram udp = DecodeUdp(outer->m_payload);
    if (udp.m_outcome == EDecodeOutcome::kUdpTruncated ||
        (udp.m_sourcePort != kA11Port && udp.m_destinationPort != kA11Port))
        return OutsideIsMine();
    // Pairs of other parts are remembered too. Once the set is full a new pair is not added, but
    // this datagram is still judged by its pair.
    if (m_setA11Pairs.size() < kMaxA11Pairs)
        m_setA11Pairs.insert(pair);
    return PairIsMine(outer->m_source, outer->m_destination);
}

bool CPartitionFilter::KeepsMessage(const CDataState& state) const
{
    std::uint32_t source = 0, destination = 0;
    std::int64_t ignored = 0;
    // Presence alone counts; the values read are discarded.
    const bool tunnelled = ReadPresent(state, m_a11TypeId, ignored) || ReadPresent(state, m_greKeyId, ignored);
    if (!ReadPresent(state, m_sourceId, source) || !ReadPresent(state, m_destinationId, destination) || !tunnelled)
        return OutsideIsMine();
    return PairIsMine(source, destination);
}
