#include "CFrameDecoder.h"

#include "QelRetValAccess.h"
#include "a11/A11.h"
#include "capture/CCaptureSource.h"
#include "gre/Gre.h"
#include "link/LinkLayer.h"
#include "sip/Sip.h"
#include "udp/Udp.h"
#include "udp/UdpSession.h"

namespace {

// An IPv4 outcome after which the header's fields cannot be trusted.
bool IsUnusable(EDecodeOutcome outcome)
{
    return outcome == EDecodeOutcome::kIpv4Truncated || outcome == EDecodeOutcome::kIpv4BadHeader;
}

} // namespace

CFrameDecoder::CFrameDecoder(const CDecoderOptions& options, IQelSchemaAccessor2& schema)
    : m_options(options), m_ids(schema)
{
}

void CFrameDecoder::Decode(std::int32_t linkType, CByteView frame, FMessageSink onMessage)
{
    ++m_counters.m_frames;
    m_pSink = &onMessage;
    m_outer = COuterLayers();
    m_deliveredInFrame = 0;

    const CLinkFrame link = DecodeLink(linkType, frame);
    Count(link.m_outcome);
    if (link.m_outcome == EDecodeOutcome::kOk) {
        const CIpv4Packet ipv4 = DecodeIpv4(link.m_ipv4);
        Count(ipv4.m_outcome);
        // Outer fragments are not reassembled: like a broken header they give a message without attributes.
        if (!IsUnusable(ipv4.m_outcome) && ipv4.m_outcome != EDecodeOutcome::kIpv4Fragment) {
            m_outer.m_hasIpv4 = true;
            m_outer.m_ipv4 = ipv4;
            if (ipv4.m_protocol == kIpProtocolGre)
                DecodeTunnel(ipv4);
        }
    }
    if (m_deliveredInFrame == 0)
        Emit(m_outer.m_hasIpv4 ? &m_outer.m_ipv4 : nullptr, false);
    m_pSink = nullptr;
}

void CFrameDecoder::Decode(const CCaptureFrame& frame, FMessageSink onMessage)
{
    Decode(frame.m_linkType, frame.m_bytes, onMessage);
}

void CFrameDecoder::Finish()
{
    m_reassembler.Finish([this](EDecodeOutcome outcome) { Count(outcome); });
}

void CFrameDecoder::DecodeTunnel(const CIpv4Packet& outer)
{
    const CGrePacket gre = DecodeGre(outer.m_payload);
    Count(gre.m_outcome);
    if (gre.m_outcome != EDecodeOutcome::kOk)
        return;
    m_outer.m_hasGreKey = gre.m_hasKey;
    m_outer.m_greKey = gre.m_key;

    switch (gre.m_protocol) {
    case kGreProtocolIpv4:
        OnInnerPacket(gre.m_payload);
        break;
    case kGreProtocolPpp:
        OnPppFrame(gre.m_payload, EPppFcs::kNone);
        break;
    case kGreProtocolUnstructuredPpp:
    case kGreProtocol3gpp2Packet: {
        const CPppStreamKey key{gre.m_hasKey, gre.m_key, outer.m_source, outer.m_destination};
        const auto count = [this](EDecodeOutcome outcome) { Count(outcome); };
        m_reassembler.Feed(
            key, gre.m_payload, [this](CByteView escaped) { OnEscapedFrame(escaped); }, count);
        // Frames complete within a cut packet are good; the one it leaves open is not.
        if (outer.m_outcome == EDecodeOutcome::kIpv4CutShort)
            m_reassembler.Interrupt(key, count);
        break;
    }
    default:
        Count(EDecodeOutcome::kGreUnknownProtocol);
        break;
    }
}

void CFrameDecoder::OnEscapedFrame(CByteView escaped)
{
    const EDecodeOutcome outcome = UnescapeHdlc(escaped, m_vecUnescaped);
    Count(outcome);
    if (outcome == EDecodeOutcome::kOk)
        OnPppFrame(CByteView(m_vecUnescaped.data(), m_vecUnescaped.size()), m_options.m_pppFcs);
}

void CFrameDecoder::OnPppFrame(CByteView frame, EPppFcs fcs)
{
    const CPppFrame ppp = DecodePppFrame(frame, fcs);
    Count(ppp.m_outcome);
    if (ppp.m_outcome != EDecodeOutcome::kOk)
        return;
    if (ppp.m_protocol != kPppProtocolIpv4) {
        Count(EDecodeOutcome::kPppNotIpv4);
        return;
    }
    OnInnerPacket(ppp.m_payload);
}

void CFrameDecoder::OnInnerPacket(CByteView bytes)
{
    const CIpv4Packet inner = DecodeIpv4(bytes);
    Count(InnerOutcome(inner.m_outcome));
    if (IsUnusable(inner.m_outcome))
        return;
    ++m_deliveredInFrame;
    Emit(&inner, true);
}

void CFrameDecoder::Emit(const CIpv4Packet* innermost, bool tunnelled)
{
    m_state.Clear();
    if (m_outer.m_hasIpv4) {
        Put<EDecodeAttribute::kNwSourceAddress>(m_outer.m_ipv4.m_source);
        Put<EDecodeAttribute::kNwDestAddress>(m_outer.m_ipv4.m_destination);
    }
    if (m_outer.m_hasGreKey)
        Put<EDecodeAttribute::kGreKey>(m_outer.m_greKey);
    if (innermost != nullptr) {
        Put<EDecodeAttribute::kIpProtocol>(innermost->m_protocol);
        Put<EDecodeAttribute::kIpSourceAddress>(innermost->m_source);
        Put<EDecodeAttribute::kIpDestAddress>(innermost->m_destination);
        // A fragment's payload is no UDP header unless it is the first, and then incomplete.
        if (innermost->m_protocol == kIpProtocolUdp && innermost->m_outcome != EDecodeOutcome::kIpv4Fragment)
            WriteUdp(*innermost, tunnelled);
    }
    ++m_counters.m_messages;
    (*m_pSink)(m_state);
}

void CFrameDecoder::WriteUdp(const CIpv4Packet& ipv4, bool tunnelled)
{
    const CUdpDatagram udp = DecodeUdp(ipv4.m_payload);
    Count(tunnelled ? InnerOutcome(udp.m_outcome) : udp.m_outcome);
    if (udp.m_outcome == EDecodeOutcome::kUdpTruncated)
        return;
    Put<EDecodeAttribute::kUdpSourcePort>(udp.m_sourcePort);
    Put<EDecodeAttribute::kUdpDestPort>(udp.m_destinationPort);
    Put<EDecodeAttribute::kUdpSession>(
        UdpSessionHash(ipv4.m_source, udp.m_sourcePort, ipv4.m_destination, udp.m_destinationPort));
    const std::int16_t indication =
        m_options.m_indications.Classify(udp.m_sourcePort, udp.m_destinationPort, udp.m_payload);
    Put<EDecodeAttribute::kIndication>(indication);

    // A11 runs between the tunnel ends themselves, never inside the tunnel.
    if (!tunnelled && (udp.m_sourcePort == kA11Port || udp.m_destinationPort == kA11Port))
        WriteA11(udp.m_payload);
    if (indication == kIndicationSip || indication == kIndicationPttSignalling)
        WriteSip(udp.m_payload);
}

void CFrameDecoder::WriteA11(CByteView payload)
{
    const CA11Message a11 = DecodeA11(payload);
    Count(a11.m_outcome);
    if (!a11.m_hasType)
        return;
    Put<EDecodeAttribute::kA11MessageType>(a11.m_type);
    if (a11.m_hasKey)
        Put<EDecodeAttribute::kA11Psi>(a11.m_key);

    switch (ClassifyA11Message(a11.m_type)) {
    case EA11Registration::kTowardsPdsn:
        Put<EDecodeAttribute::kIpSourceAddressUl>(m_outer.m_ipv4.m_source);
        Put<EDecodeAttribute::kIpDestAddressUl>(m_outer.m_ipv4.m_destination);
        break;
    case EA11Registration::kTowardsPcf:
        Put<EDecodeAttribute::kIpSourceAddressDl>(m_outer.m_ipv4.m_source);
        Put<EDecodeAttribute::kIpDestAddressDl>(m_outer.m_ipv4.m_destination);
        break;
    case EA11Registration::kNone:
        break;
    }
}

void CFrameDecoder::WriteSip(CByteView payload)
{
    const CSipMessage sip = DecodeSip(payload);
    if (sip.m_kind == ESipKind::kNone)
        return;
    if (!sip.m_hasCallId || !sip.m_hasCSeq)
        Count(EDecodeOutcome::kSipIncomplete);
    if (sip.m_hasCallId)
        m_state.Put(m_ids[EDecodeAttribute::kSipCallId], 0,
                    QelRetValAccess::MakeText(sip.m_callId.data(), sip.m_callId.size()));
    if (sip.m_hasCSeq)
        Put<EDecodeAttribute::kSipCSeq>(sip.m_cseq);
    if (sip.m_kind == ESipKind::kRequest) {
        Put<EDecodeAttribute::kSipMethod>(sip.m_requestMethod);
    } else {
        if (sip.m_hasCSeqMethod)
            Put<EDecodeAttribute::kSipMethod>(sip.m_cseqMethod);
        Put<EDecodeAttribute::kSipStatusCode>(sip.m_statusCode);
    }
}
