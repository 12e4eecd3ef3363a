/*
 * Reads a UDP header's ports and bounds the payload by the header's length field, keeping the
 * ports even when that length is unusable.
 */
#include "udp/Udp.h"

namespace {

constexpr std::size_t kHeaderLength = 8;
constexpr std::size_t kLengthOffset = 4;

} // namespace

CUdpDatagram DecodeUdp(CByteView bytes)
{
    if (!bytes.Has(0, kHeaderLength))
        return OutcomeOnly<CUdpDatagram>(EDecodeOutcome::kUdpTruncated);
    CUdpDatagram datagram;
    datagram.m_sourcePort = bytes.U16(0);
    datagram.m_destinationPort = bytes.U16(2);
    const std::size_t length = bytes.U16(kLengthOffset);
    // The length counts the header too, so below 8 the subtraction further down would wrap.
    if (length < kHeaderLength) {
        datagram.m_outcome = EDecodeOutcome::kUdpBadLength;
        datagram.m_payload = bytes.From(kHeaderLength);
        return datagram;
    }
    if (length > bytes.Size())
        datagram.m_outcome = EDecodeOutcome::kUdpCutShort;
    datagram.m_payload = bytes.Sub(kHeaderLength, length - kHeaderLength);
    return datagram;
}
