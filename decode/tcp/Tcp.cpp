/*
 * Cuts one TCP segment into its ports and the bytes after its header, checking the size before
 * each read.
 */
#include "tcp/Tcp.h"

namespace {

constexpr std::size_t kMinHeaderLength = 20;
constexpr std::size_t kDataOffsetOffset = 12;

} // namespace

CTcpSegment DecodeTcp(CByteView bytes)
{
    if (!bytes.Has(0, kMinHeaderLength))
        return OutcomeOnly<CTcpSegment>(EDecodeOutcome::kTcpTruncated);
    // The high four bits count 32-bit words: 0x50 gives 5 * 4 = 20 bytes, the least accepted.
    const std::size_t headerLength = static_cast<std::size_t>(bytes.U8(kDataOffsetOffset) >> 4) * 4;
    if (headerLength < kMinHeaderLength)
        return OutcomeOnly<CTcpSegment>(EDecodeOutcome::kTcpBadHeader);
    if (!bytes.Has(0, headerLength))
        return OutcomeOnly<CTcpSegment>(EDecodeOutcome::kTcpTruncated);
    CTcpSegment segment;
    segment.m_sourcePort = bytes.U16(0);
    segment.m_destinationPort = bytes.U16(2);
    segment.m_payload = bytes.From(headerLength);
    return segment;
}
