/*
 * Turns each captured frame into messages of attribute values by peeling it layer by layer: link,
 * outer IPv4, GRE, PPP, inner IPv4, then TCP or UDP with A11 or SIP. Per-frame state (outer
 * layers, current frame number, delivered and outcome counts) is reset at the start of a frame and
 * read by the deeper layers, while the reassemblers keep unfinished PPP frames and datagrams from
 * one frame to the next, so frames must come in capture order. The same templates also decode a
 * frame out of order into a CDecodeAhead, whose result Adopt later replays or refuses. Finish
 * closes the capture.
 */
#include "CFrameDecoder.h"

#include <cstring>

#include "QelRetValAccess.h"
#include "a11/A11.h"
#include "capture/CCaptureSource.h"
#include "gre/Gre.h"
#include "link/LinkLayer.h"
#include "sip/Sip.h"
#include "tcp/Tcp.h"
#include "udp/Udp.h"
#include "udp/UdpSession.h"

namespace {

// An IPv4 outcome after which the header's fields cannot be trusted.
bool IsUnusable(EDecodeOutcome outcome)
{
    // Fragments and cut-short packets pass this test: their header was read, so their addresses
    // still go into messages.
    return outcome == EDecodeOutcome::kIpv4Truncated || outcome == EDecodeOutcome::kIpv4BadHeader;
}

} // namespace

CFrameDecoder::CFrameDecoder(const CDecoderOptions& options, IQelSchemaAccessor2& schema)
    : m_options(options), m_ids(schema)
{
    // Row numbers are also what a message decoded ahead names its attributes by, so
    // PutDecodedAhead can index this table directly.
    for (std::size_t row = 0; row < kDecodeAttributeCount; ++row) {
        const auto attribute = static_cast<EDecodeAttribute>(row);
        const std::uint32_t typeCode = DecodeAttributeRow(attribute).m_typeCode;
        // Width 0 doubles as the mark of a text, whose length comes with each value. The mask
        // keeps a value's low bytes: width 2 gives (1 << 16) - 1 = 0xFFFF. Width 8 needs its own
        // case, because shifting a 64-bit value by 64 is undefined.
        const auto width = static_cast<std::uint32_t>(typeCode == kQelTypeText ? 0 : QelValueWidth(typeCode));
        m_storeKinds[row] = CStoreKind{m_ids[attribute], typeCode, width,
                                       width == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * width)) - 1};
    }
}

void CFrameDecoder::Decode(std::int32_t linkType, CByteView frame, FMessageSink onMessage)
{
    DecodeFrame<false>(linkType, frame, onMessage);
}

// Runs one frame through all layers. The layers below report through Count and Emit rather than by
// return value, so what happened is read afterwards from m_deliveredInFrame and m_outcomesInFrame.
template <bool kAhead> void CFrameDecoder::DecodeFrame(std::int32_t linkType, CByteView frame, FMessageSink onMessage)
{
    // Counted before the Reset below, which makes frame numbers start at 1.
    ++m_counters.m_frames;
    m_pSink = &onMessage;
    m_adoptedCopy = {};
    // Without this, a GRE key or address of the previous frame would show up in this frame's
    // messages and in its inner datagram keys.
    m_outer = COuterLayers();
    m_currentFrame.Reset(m_counters.m_frames);
    m_pOuterFrames = &m_currentFrame;
    m_deliveredInFrame = 0;
    m_outcomesInFrame = 0;

    const CLinkFrame link = DecodeLink(linkType, frame);
    Count(link.m_outcome);
    if (link.m_outcome == EDecodeOutcome::kOk) {
        DecodeIpv4(link.m_ipv4, m_outer.m_ipv4);
        DecodeOuter<kAhead>();
    }
    // No inner packet was delivered, for instance because the frame has no tunnel, its GRE failed
    // or its PPP frame is still open. The outer layers then make the message, so a frame decoded
    // in order gives at least one.
    if (m_deliveredInFrame == 0)
        Emit<kAhead>(m_outer.m_hasIpv4 ? &m_outer.m_ipv4 : nullptr, false, *m_pOuterFrames);
    // Count leaves m_outcomesInFrame alone for kOk, so a single other outcome at any layer, even a
    // held fragment, keeps the frame out of m_decoded.
    if (m_outcomesInFrame == 0)
        ++m_counters.m_decoded;
    // The sink is the caller's argument and is gone after this call, so the pointer must not
    // outlive it.
    m_pSink = nullptr;
}

void CFrameDecoder::Decode(const CCaptureFrame& frame, FMessageSink onMessage)
{
    Decode(frame.m_linkType, frame.m_bytes, onMessage);
}

void CFrameDecoder::DecodeAhead(std::int32_t linkType, CByteView frame, CDecodeAhead& into)
{
    into.BeginFrame();
    // The counters run on over all frames this decoder has seen, so the frame's share is a
    // difference: 10 messages before and 12 after give 2.
    const std::uint64_t messages = m_counters.m_messages;
    const std::uint64_t fcsChecked = m_counters.m_pppFcsChecked;
    // Must be set before decoding, as Count, Put and NeedOrder write through it, and cleared
    // after, or a later Count would add to a finished frame.
    m_pAhead = &into;
    // The empty sink is never called: when decoding ahead, Emit ends the message in m_pAhead and
    // returns before reaching it.
    DecodeFrame<true>(linkType, frame, [](CDataState&) {});
    m_pAhead = nullptr;
    CFrameAhead& decoded = into.Current();
    decoded.m_messages = static_cast<std::uint32_t>(m_counters.m_messages - messages);
    decoded.m_pppFcsChecked = static_cast<std::uint32_t>(m_counters.m_pppFcsChecked - fcsChecked);
}

bool CFrameDecoder::Adopt(const CDecodeAhead& ahead, const CFrameAhead& frame, FMessageSink onMessage)
{
    // The frame met something that depends on earlier frames, such as a fragment, so what was
    // recorded for it is incomplete and has to be decoded in order.
    if (frame.m_bInOrder)
        return false;
    // Uses the number the frame will get but does not take it yet. After a refusal the caller
    // decodes the same frame, and DecodeFrame then counts it under that same number.
    // MessageFrames() points at m_currentFrame during adopted messages.
    m_currentFrame.Reset(m_counters.m_frames + 1);
    m_outcomesInFrame = 0;
    // A stream with a frame in progress gives way to no other: then nothing is counted here.
    if (frame.m_bResumesStream && !m_reassembler.Resume(frame.m_streamKey, ahead.Tail(frame), m_currentFrame,
                                                        [this](EDecodeOutcome outcome) { Count(outcome); }))
        return false;
    ++m_counters.m_frames;
    const EDecodeOutcome* const outcomes = ahead.Outcomes(frame);
    // Replays the outcomes through Count, so totals and m_outcomesInFrame end as after a decode
    // here. Only outcomes other than kOk were recorded.
    for (std::size_t index = 0; index < frame.m_outcomes; ++index)
        Count(outcomes[index]);
    // FCS checks and messages are tallied outside Count, so the outcome list does not hold them
    // and they are carried over separately.
    m_counters.m_pppFcsChecked += frame.m_pppFcsChecked;
    const std::uint8_t* values = ahead.Values(frame);
    for (std::uint32_t message = 0; message < frame.m_messages; ++message) {
        values = PutDecodedAhead(values);
        ++m_counters.m_messages;
        // Set before the callback, which may read it through AdoptedCopy(), and cleared after the
        // last message so that none lingers into a message decoded here.
        m_adoptedCopy = ahead.CopyOf(frame, message);
        onMessage(m_state);
    }
    m_adoptedCopy = {};
    if (m_outcomesInFrame == 0)
        ++m_counters.m_decoded;
    return true;
}

// Reads a run of entries closed by kEndOfMessage. Each entry is a one-byte attribute row followed
// by the value's own bytes, or for a text by a 4-byte length and its characters: a 5-character
// text takes 1 + 4 + 5 = 10 bytes.
const std::uint8_t* CFrameDecoder::PutDecodedAhead(const std::uint8_t* values)
{
    m_state.Clear();
    while (*values != CDecodeAhead::kEndOfMessage) {
        const CStoreKind& kind = m_storeKinds[*values++];
        std::uint64_t bits = 0;
        // Loads eight bytes whatever the value's width, then masks off what belongs to the next
        // entry. This needs eight readable bytes from the start of every value, also of the last,
        // and a little-endian host, where the first bytes are the low ones.
        std::memcpy(&bits, values, sizeof bits);
        if (kind.m_width == 0) {
            const auto length = static_cast<std::size_t>(bits & 0xFFFFFFFFu);
            values += sizeof(std::uint32_t);
            m_state.PutText(kind.m_id, 0, reinterpret_cast<const char*>(values), length);
            values += length;
        } else {
            m_state.PutNumeric(kind.m_id, 0, kind.m_typeCode, bits & kind.m_mask);
            values += kind.m_width;
        }
    }
    // Steps over the end mark, so that the next call starts at the next message.
    return values + 1;
}

// Reads just the link and outer IPv4 headers and counts none of their outcomes, so a frame that is
// kept can go on to Decode without being counted twice.
bool CFrameDecoder::Skips(const CCaptureFrame& frame)
{
    if (m_options.m_pOuterFilter == nullptr)
        return false;
    const CLinkFrame link = DecodeLink(frame.m_linkType, frame.m_bytes);
    CIpv4Packet ipv4;
    if (link.m_outcome == EDecodeOutcome::kOk)
        ipv4 = DecodeIpv4(link.m_ipv4);
    const bool usable = link.m_outcome == EDecodeOutcome::kOk && !IsUnusable(ipv4.m_outcome);
    // A frame without a usable IPv4 header is still put to the filter, as null, which leaves the
    // filter to decide which run takes it.
    if (m_options.m_pOuterFilter->Keeps(usable ? &ipv4 : nullptr))
        return false;
    // Keeps numbering the same in all runs: when frame 3 is skipped, the next one decoded is still
    // frame 4.
    ++m_counters.m_frames;
    ++m_counters.m_otherParts;
    return true;
}

void CFrameDecoder::Finish()
{
    const auto count = [this](EDecodeOutcome outcome) { Count(outcome); };
    m_reassembler.Finish(count);
    m_outerDatagrams.Finish(count);
    // Datagrams inside tunnels are counted under their inner outcome names, as they are in
    // Reassemble.
    m_innerDatagrams.Finish([this](EDecodeOutcome outcome) { Count(InnerOutcome(outcome)); });
}

template <bool kAhead> void CFrameDecoder::DecodeOuter()
{
    const EDecodeOutcome outcome = m_outer.m_ipv4.m_outcome;
    if (IsUnusable(outcome)) {
        Count(outcome);
        // m_hasIpv4 stays false, so DecodeFrame emits a message without addresses.
        m_outer.m_ipv4 = CIpv4Packet();
        return;
    }
    // A fragment's own message keeps its addresses, so that the tunnel's ends stay known.
    m_outer.m_hasIpv4 = true;
    if (outcome == EDecodeOutcome::kIpv4Fragment) {
        if constexpr (kAhead)
            return NeedOrder();
        // The whole datagram, once complete, takes the fragment's place.
        const CIpv4Packet fragment = m_outer.m_ipv4;
        // Reassemble reads the fragment by reference while writing the whole datagram to
        // m_outer.m_ipv4. Passing that member as both would overwrite the fragment during use,
        // hence the copy above.
        const CSourceFrames* frames = nullptr;
        if (!Reassemble(m_outerDatagrams, CIpv4DatagramKey::Of(fragment), fragment, m_currentFrame, false,
                        m_outer.m_ipv4, frames))
            return;
        // From here on, messages of this packet name all the frames its fragments came in, not
        // just the last one.
        m_pOuterFrames = frames;
    } else {
        Count(outcome);
    }
    // Also reached by a packet cut short, whose payload may still hold complete PPP frames. Other
    // protocols are left to the outer message in DecodeFrame.
    if (m_outer.m_ipv4.m_protocol == kIpProtocolGre)
        DecodeTunnel<kAhead>(m_outer.m_ipv4, *m_pOuterFrames);
}

template <bool kAhead> void CFrameDecoder::DecodeTunnel(const CIpv4Packet& outer, const CSourceFrames& frames)
{
    const CGrePacket gre = DecodeGre(outer.m_payload);
    Count(gre.m_outcome);
    if (gre.m_outcome != EDecodeOutcome::kOk)
        return;
    // Kept in m_outer because both Emit and the key of inner datagrams need it later.
    m_outer.m_hasGreKey = gre.m_hasKey;
    m_outer.m_greKey = gre.m_key;

    switch (gre.m_protocol) {
    case kGreProtocolIpv4:
        OnInnerPacket<kAhead>(gre.m_payload, frames);
        break;
    case kGreProtocolPpp:
        // PPP carried directly in GRE has no HDLC framing around it and so no FCS, whatever
        // m_options says.
        OnPppFrame<kAhead>(gre.m_payload, EPppFcs::kNone, frames);
        break;
    case kGreProtocolUnstructuredPpp:
    case kGreProtocol3gpp2Packet: {
        // Source and destination are part of the key, so the two directions of a tunnel are
        // separate streams and their partial frames never mix.
        OnStreamPayload<kAhead>(outer, CPppStreamKey{gre.m_hasKey, gre.m_key, outer.m_source, outer.m_destination},
                                gre.m_payload, frames);
        break;
    }
    default:
        Count(EDecodeOutcome::kGreUnknownProtocol);
        break;
    }
}

template <bool kAhead>
void CFrameDecoder::OnStreamPayload(const CIpv4Packet& outer, const CPppStreamKey& key, CByteView payload,
                                    const CSourceFrames& frames)
{
    const bool cutShort = outer.m_outcome == EDecodeOutcome::kIpv4CutShort;
    // Out of order, only a payload that opens with a flag decodes alike whatever its stream held before.
    if constexpr (kAhead)
        if (cutShort || payload.Empty() || payload.m_data[0] != kHdlcFlag ||
            payload.Size() >= CPppReassembler::kMaxFrameBytes)
            return NeedOrder();
    const auto count = [this](EDecodeOutcome outcome) { Count(outcome); };
    bool completed = false;
    const auto onFrame = [this, &completed](CByteView escaped, const CSourceFrames& pppFrames) {
        completed = true;
        OnEscapedFrame<kAhead>(escaped, pppFrames);
    };
    bool held = false;
    if constexpr (kAhead) {
        // Decodes the payload as the start of a stream and records the stream key with the
        // unfinished tail. Adopt hands both to the real reassembler, so that the next packet in
        // order can continue the frame.
        held = m_reassembler.FeedFresh(payload, frames, onFrame, count);
        m_pAhead->ResumeStream(key, m_reassembler.FreshTail());
    } else {
        held = m_reassembler.Feed(key, payload, frames, onFrame, count);
    }
    // Frames complete within a cut packet are good; the one it leaves open is not.
    if (cutShort)
        m_reassembler.Interrupt(key, count);
    // A packet that only begins or continues a frame is not decoded yet: its frame comes
    // with the packet that completes it.
    else if (held && !completed)
        Count(EDecodeOutcome::kPppFrameHeld);
}

template <bool kAhead> void CFrameDecoder::OnEscapedFrame(CByteView escaped, const CSourceFrames& frames)
{
    // The view may lie in m_vecUnescaped, which the next HDLC frame overwrites, so it has to be
    // used up before this call returns.
    CByteView unescaped;
    const EDecodeOutcome outcome = UnescapeHdlc(escaped, m_vecUnescaped, unescaped);
    Count(outcome);
    if (outcome == EDecodeOutcome::kOk)
        OnPppFrame<kAhead>(unescaped, m_options.m_pppFcs, frames);
}

template <bool kAhead> void CFrameDecoder::OnPppFrame(CByteView frame, EPppFcs fcs, const CSourceFrames& frames)
{
    const CPppFrame ppp = DecodePppFrame(frame, fcs);
    // Counts the frames on which a check was made, those that failed it included. A frame too
    // short to hold its FCS was not checked.
    if (fcs == EPppFcs::kFcs16 && ppp.m_outcome != EDecodeOutcome::kPppTooShort)
        ++m_counters.m_pppFcsChecked;
    Count(ppp.m_outcome);
    if (ppp.m_outcome != EDecodeOutcome::kOk)
        return;
    if (ppp.m_protocol != kPppProtocolIpv4) {
        Count(EDecodeOutcome::kPppNotIpv4);
        return;
    }
    OnInnerPacket<kAhead>(ppp.m_payload, frames);
}

// Ends every path of an in-order decode that gets past the header check with exactly one Emit: the
// whole packet, the completed datagram, or the fragment with its own addresses.
template <bool kAhead> void CFrameDecoder::OnInnerPacket(CByteView bytes, const CSourceFrames& frames)
{
    const CIpv4Packet inner = DecodeIpv4(bytes);
    if (IsUnusable(inner.m_outcome)) {
        Count(InnerOutcome(inner.m_outcome));
        return;
    }
    // Keeps DecodeFrame from adding an outer message. An unusable inner header returns before
    // this, so the outer message still appears if nothing else was delivered.
    ++m_deliveredInFrame;
    if (inner.m_outcome != EDecodeOutcome::kIpv4Fragment) {
        Count(InnerOutcome(inner.m_outcome));
        Emit<kAhead>(&inner, true, frames);
        return;
    }
    if constexpr (kAhead)
        return NeedOrder();
    // The same identification may run in many tunnels: the tunnel is part of the key.
    CIpv4DatagramKey key = CIpv4DatagramKey::Of(inner);
    key.m_inTunnel = true;
    key.m_hasGreKey = m_outer.m_hasGreKey;
    key.m_greKey = m_outer.m_greKey;
    key.m_tunnelSource = m_outer.m_ipv4.m_source;
    key.m_tunnelDestination = m_outer.m_ipv4.m_destination;
    CIpv4Packet whole;
    const CSourceFrames* wholeFrames = nullptr;
    if (Reassemble(m_innerDatagrams, key, inner, frames, true, whole, wholeFrames))
        Emit<kAhead>(&whole, true, *wholeFrames);
    else
        Emit<kAhead>(&inner, true, frames);
}

bool CFrameDecoder::Reassemble(CIpv4Reassembler& reassembler, const CIpv4DatagramKey& key, const CIpv4Packet& fragment,
                               const CSourceFrames& frames, bool tunnelled, CIpv4Packet& whole,
                               const CSourceFrames*& wholeFrames)
{
    const auto count = [this, tunnelled](EDecodeOutcome outcome) {
        Count(tunnelled ? InnerOutcome(outcome) : outcome);
    };
    // A fragment not captured whole cannot complete its datagram, which is given up in time.
    if (!fragment.m_cutShort && reassembler.Add(key, fragment, frames, count, whole, wholeFrames))
        return true;
    // One of these two is counted for each fragment that completes nothing, so its frame never
    // counts as fully decoded.
    count(fragment.m_cutShort ? EDecodeOutcome::kIpv4CutShort : EDecodeOutcome::kIpv4Fragment);
    return false;
}

template <bool kAhead>
void CFrameDecoder::Emit(const CIpv4Packet* innermost, bool tunnelled, const CSourceFrames& frames)
{
    // The data state is shared by all messages, and optional attributes are only written when
    // present, so values left from the last message would otherwise look like this one's.
    if constexpr (!kAhead)
        m_state.Clear();
    if (m_outer.m_hasIpv4) {
        Put<kAhead, EDecodeAttribute::kNwSourceAddress>(m_outer.m_ipv4.m_source);
        Put<kAhead, EDecodeAttribute::kNwDestAddress>(m_outer.m_ipv4.m_destination);
    }
    if (m_outer.m_hasGreKey)
        Put<kAhead, EDecodeAttribute::kGreKey>(m_outer.m_greKey);
    // For a message of the outer layers alone, innermost is the outer packet itself, so its
    // addresses are stored twice: as the Nw pair and as the Ip pair.
    if (innermost != nullptr) {
        Put<kAhead, EDecodeAttribute::kIpProtocol>(innermost->m_protocol);
        Put<kAhead, EDecodeAttribute::kIpSourceAddress>(innermost->m_source);
        Put<kAhead, EDecodeAttribute::kIpDestAddress>(innermost->m_destination);
        Put<kAhead, EDecodeAttribute::kIpTotalLength>(innermost->m_totalLength);
        // A fragment's payload is no UDP or TCP header unless it is the first, and then incomplete.
        if (innermost->m_outcome != EDecodeOutcome::kIpv4Fragment)
            WriteTransport<kAhead>(*innermost, tunnelled);
    }
    ++m_counters.m_messages;
    if constexpr (kAhead)
        return m_pAhead->EndMessage();
    // Reassembled frame lists belong to the message being handed on, so MessageFrames() is pointed
    // back at the current frame as soon as the callback returns.
    m_pMessageFrames = &frames;
    (*m_pSink)(m_state);
    m_pMessageFrames = &m_currentFrame;
}

template <bool kAhead> void CFrameDecoder::WriteTransport(const CIpv4Packet& ipv4, bool tunnelled)
{
    if (ipv4.m_protocol == kIpProtocolTcp) {
        const CTcpSegment tcp = DecodeTcp(ipv4.m_payload);
        Count(tunnelled ? InnerOutcome(tcp.m_outcome) : tcp.m_outcome);
        if (tcp.m_outcome != EDecodeOutcome::kOk)
            return;
        const std::int16_t indication =
            m_options.m_indications.Classify(tcp.m_sourcePort, tcp.m_destinationPort, tcp.m_payload);
        WritePorts<kAhead>(ipv4, tcp.m_sourcePort, tcp.m_destinationPort, indication);
        WriteTcpSip<kAhead>(tcp.m_payload, tcp.m_sourcePort, tcp.m_destinationPort, indication);
        return;
    }
    if (ipv4.m_protocol != kIpProtocolUdp)
        return;
    const CUdpDatagram udp = DecodeUdp(ipv4.m_payload);
    Count(tunnelled ? InnerOutcome(udp.m_outcome) : udp.m_outcome);
    // Only a truncated header stops here. With other outcomes the ports were read, so they are
    // stored and the payload is still looked at.
    if (udp.m_outcome == EDecodeOutcome::kUdpTruncated)
        return;
    const std::int16_t indication =
        m_options.m_indications.Classify(udp.m_sourcePort, udp.m_destinationPort, udp.m_payload);
    WritePorts<kAhead>(ipv4, udp.m_sourcePort, udp.m_destinationPort, indication);

    // A11 runs between the tunnel ends themselves, never inside the tunnel.
    if (!tunnelled && (udp.m_sourcePort == kA11Port || udp.m_destinationPort == kA11Port))
        WriteA11<kAhead>(udp.m_payload);
    // A datagram is taken as one whole SIP message, so unlike on TCP no message length has to be
    // found first.
    if (indication == kIndicationSip || indication == kIndicationPttSignalling)
        WriteSip<kAhead>(udp.m_payload);
}

template <bool kAhead>
void CFrameDecoder::WritePorts(const CIpv4Packet& ipv4, std::uint16_t sourcePort, std::uint16_t destinationPort,
                               std::int16_t indication)
{
    // TCP ports and sessions go into these same attributes, as both transports come through here.
    Put<kAhead, EDecodeAttribute::kUdpSourcePort>(sourcePort);
    Put<kAhead, EDecodeAttribute::kUdpDestPort>(destinationPort);
    Put<kAhead, EDecodeAttribute::kUdpSession>(
        m_udpSessions.Of(ipv4.m_source, sourcePort, ipv4.m_destination, destinationPort));
    Put<kAhead, EDecodeAttribute::kIndication>(indication);
}

template <bool kAhead>
void CFrameDecoder::WriteTcpSip(CByteView payload, std::uint16_t sourcePort, std::uint16_t destinationPort,
                                std::int16_t indication)
{
    // A segment without data, such as a bare acknowledgement, is no partial message and must not
    // be counted as one.
    if (payload.Empty())
        return;
    const bool sipIndicated = indication == kIndicationSip || indication == kIndicationPttSignalling;
    // Push-to-talk signalling that does not open with a SIP line is dropped without a count unless
    // one of its ports is a SIP port, since it need not be SIP at all.
    if (!sipIndicated || !StartsWithSipLine(payload)) {
        // The rest of a message begun in an earlier segment, on a SIP port.
        if (indication == kIndicationSip || IsSipPort(sourcePort) || IsSipPort(destinationPort))
            Count(EDecodeOutcome::kTcpSipPartial);
        return;
    }
    std::size_t length = 0;
    if (!SipMessageLength(payload, length)) {
        Count(EDecodeOutcome::kTcpSipPartial);
        return;
    }
    // Bytes after the message are (part of) the next one: only a segment's first message is decoded.
    if (length < payload.Size())
        Count(EDecodeOutcome::kTcpSipPartial);
    // With a 900-byte payload whose first message takes 600, those 600 bytes are decoded and the
    // other 300 show up only as one kTcpSipPartial.
    WriteSip<kAhead>(payload.Sub(0, length));
}

template <bool kAhead> void CFrameDecoder::WriteA11(CByteView payload)
{
    const CA11Message a11 = DecodeA11(payload);
    Count(a11.m_outcome);
    // The outcome alone does not decide: a message with an error still gives the fields that were
    // read, as long as its type is known.
    if (!a11.m_hasType)
        return;
    Put<kAhead, EDecodeAttribute::kA11MessageType>(a11.m_type);
    if (a11.m_hasKey)
        Put<kAhead, EDecodeAttribute::kA11Psi>(a11.m_key);
    if (a11.m_hasLifetime)
        Put<kAhead, EDecodeAttribute::kA11Lifetime>(a11.m_lifetime);
    if (a11.m_hasReplyCode)
        Put<kAhead, EDecodeAttribute::kA11ReplyCode>(a11.m_replyCode);
    if (!a11.m_subscriber.empty())
        PutText<kAhead>(EDecodeAttribute::kA11Subscriber, a11.m_subscriber);

    // The message type tells which way the packet travels, so its outer addresses are stored again
    // as the Ul or the Dl pair. m_outer is the right source because WriteTransport calls this for
    // untunnelled packets only.
    switch (ClassifyA11Message(a11.m_type)) {
    case EA11Registration::kTowardsPdsn:
        Put<kAhead, EDecodeAttribute::kIpSourceAddressUl>(m_outer.m_ipv4.m_source);
        Put<kAhead, EDecodeAttribute::kIpDestAddressUl>(m_outer.m_ipv4.m_destination);
        break;
    case EA11Registration::kTowardsPcf:
        Put<kAhead, EDecodeAttribute::kIpSourceAddressDl>(m_outer.m_ipv4.m_source);
        Put<kAhead, EDecodeAttribute::kIpDestAddressDl>(m_outer.m_ipv4.m_destination);
        break;
    case EA11Registration::kNone:
        break;
    }
}

template <bool kAhead> void CFrameDecoder::PutText(EDecodeAttribute attribute, std::string_view text)
{
    if constexpr (kAhead)
        return m_pAhead->AddText(attribute, text.data(), text.size());
    m_state.PutText(m_ids[attribute], 0, text.data(), text.size());
}

template <bool kAhead> void CFrameDecoder::WriteSip(CByteView payload)
{
    const CSipMessage sip = DecodeSip(payload);
    if (sip.m_kind == ESipKind::kNone)
        return;
    // Only counted: the fields that were found are still stored below.
    if (!sip.m_hasCallId || !sip.m_hasCSeq)
        Count(EDecodeOutcome::kSipIncomplete);
    if (sip.m_hasCallId)
        PutText<kAhead>(EDecodeAttribute::kSipCallId, sip.m_callId);
    if (!sip.m_from.empty())
        PutText<kAhead>(EDecodeAttribute::kSipFrom, sip.m_from);
    if (!sip.m_to.empty())
        PutText<kAhead>(EDecodeAttribute::kSipTo, sip.m_to);
    if (!sip.m_reason.empty())
        PutText<kAhead>(EDecodeAttribute::kSipReason, sip.m_reason);
    if (sip.m_hasCSeq)
        Put<kAhead, EDecodeAttribute::kSipCSeq>(sip.m_cseq);
    // A response has no method in its first line, so the one in its CSeq is used: a 200 answer
    // with "CSeq: 1 INVITE" stores INVITE and 200. Without a method there, the attribute stays
    // unset.
    if (sip.m_kind == ESipKind::kRequest) {
        Put<kAhead, EDecodeAttribute::kSipMethod>(sip.m_requestMethod);
    } else {
        if (sip.m_hasCSeqMethod)
            Put<kAhead, EDecodeAttribute::kSipMethod>(sip.m_cseqMethod);
        Put<kAhead, EDecodeAttribute::kSipStatusCode>(sip.m_statusCode);
    }
}
