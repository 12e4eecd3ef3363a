// Decodes captured frames into the data states the listeners read.
//
// Entry point for a host that reads captures (see CCaptureSource.h):
//
//     CDecoderOptions options;                      // --ppp-fcs none: options.m_pppFcs = EPppFcs::kNone
//     options.m_indications.AddMapping("5000=8");   // --indication PORT=CODE, false when malformed
//     CFrameDecoder decoder(options);               // resolves attribute IDs from GetSchemaDefsDynamic()
//     CCaptureSource source;
//     if (!source.Open(path)) { report source.Error(); }
//     CCaptureFrame frame;
//     while (source.Next(frame))
//         decoder.Decode(frame, [&](CDataState& state) { run listeners, print with frame.m_number });
//     decoder.Finish();                             // counts PPP frames and IPv4 fragments left incomplete
//     if (source.Failed()) { report source.Error(); exit non-zero }  // names the file and frame
//     decoder.Counters().ForEachOutcome([](const char* name, std::uint64_t n) { print summary });
//
// Every frame gives one data state per complete inner IPv4 packet it delivers (a
// GRE packet may complete several PPP frames, or none), or else one data state
// with the attributes of its outer layers, none at all when the frame holds no
// decodable IPv4 header. IPv4 fragments, outside the tunnel and inside it, are
// reassembled: a fragment that does not complete its datagram gives its own
// addresses, the frame that completes it the whole datagram's message, and
// MessageFrames() names the frames a message came from. The data state is the
// decoder's own, cleared for every message; it is valid during the callback
// only. Attributes and value kinds: DecodeAttributes.h.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <vector>

#include "ByteView.h"
#include "CDataState.h"
#include "CDecodeAhead.h"
#include "DecodeAttributes.h"
#include "DecodeOutcome.h"
#include "FunctionRef.h"
#include "IOuterFilter.h"
#include "SourceFrames.h"
#include "defrag/CIpv4Reassembler.h"
#include "indication/CIndicationMap.h"
#include "ipv4/Ipv4.h"
#include "ppp/CPppReassembler.h"
#include "ppp/Ppp.h"
#include "udp/UdpSession.h"

struct CCaptureFrame;

struct CDecoderOptions {
    EPppFcs m_pppFcs = EPppFcs::kFcs16; // HDLC-framed PPP ends in an FCS-16, checked and removed
    CIndicationMap m_indications;
    IOuterFilter* m_pOuterFilter = nullptr; // when given, the frames it does not keep are skipped (Skips)
};

class CFrameDecoder {
public:
    using FMessageSink = CFunctionRef<void(CDataState&)>;

    explicit CFrameDecoder(const CDecoderOptions& options = CDecoderOptions(),
                           IQelSchemaAccessor2& schema = *GetSchemaDefsDynamic());
    CFrameDecoder(const CFrameDecoder&) = delete;
    CFrameDecoder& operator=(const CFrameDecoder&) = delete;

    // Decodes one frame of the given link type (kLinkType*, LinkLayer.h) and hands on its messages.
    void Decode(std::int32_t linkType, CByteView frame, FMessageSink onMessage);
    void Decode(const CCaptureFrame& frame, FMessageSink onMessage);
    // Decodes a frame out of its order, as if it were the first of its PPP stream, into `into` (see
    // CDecodeAhead.h), handing nothing on. A decoder that decodes ahead does nothing else: its own state
    // is no other decoder's.
    void DecodeAhead(std::int32_t linkType, CByteView frame, CDecodeAhead& into);
    // Takes the next frame as another decoder decoded it ahead: false, with nothing counted, when its decode
    // does not hold against this decoder's state (decode it then); else counts it and hands on its messages,
    // as Decode would.
    bool Adopt(const CDecodeAhead& ahead, const CFrameAhead& frame, FMessageSink onMessage);
    // Whether the outer filter leaves the frame to another run: such a frame is counted (its number stays
    // taken, in m_frames and m_otherParts) and must not be decoded.
    bool Skips(const CCaptureFrame& frame);
    // At the end of a capture: gives up (and counts) the PPP frames and IPv4 datagrams still in progress.
    void Finish();
    // During the callback: the frames (1-based, counted by this decoder) the message came from, ascending;
    // more than the current one when it was reassembled from several.
    const CSourceFrames& MessageFrames() const { return *m_pMessageFrames; }

    // During an adopted message's callback, the copy of its stores made for a reader when it was decoded ahead
    // (CDecodeAhead::CopyFor); none during a message decoded here.
    const CCopyAhead& AdoptedCopy() const { return m_adoptedCopy; }
    const CDecodeAttributeIds& AttributeIds() const { return m_ids; }

    const CDecodeCounters& Counters() const { return m_counters; }
    // The data state handed to the callback, e.g. to give it carried values before decoding.
    CDataState& State() { return m_state; }

private:
    // What the frame's outer layers gave, for every message of the frame.
    struct COuterLayers {
        bool m_hasIpv4 = false;
        CIpv4Packet m_ipv4;
        bool m_hasGreKey = false;
        std::uint32_t m_greKey = 0;
    };

    void Count(EDecodeOutcome outcome)
    {
        m_counters.Add(outcome);
        if (outcome == EDecodeOutcome::kOk)
            return;
        ++m_outcomesInFrame;
        if (m_pAhead != nullptr)
            m_pAhead->AddOutcome(outcome);
    }
    // While decoding ahead: the frame's decode depends on what earlier frames left.
    void NeedOrder() { m_pAhead->MarkInOrder(); }
    // Decode and DecodeAhead: each layer is made twice, `kAhead` for a frame decoded ahead (its stores go to
    // m_pAhead, the data state untouched), so that the usual decode in order tests no mode a store.
    template <bool kAhead> void DecodeFrame(std::int32_t linkType, CByteView frame, FMessageSink onMessage);
    // Decodes what the frame's IPv4 packet (m_outer.m_ipv4, as read) holds.
    template <bool kAhead> void DecodeOuter();
    template <bool kAhead> void DecodeTunnel(const CIpv4Packet& outer, const CSourceFrames& frames);
    // A GRE payload of an HDLC-like PPP stream.
    template <bool kAhead>
    void OnStreamPayload(const CIpv4Packet& outer, const CPppStreamKey& key, CByteView payload,
                         const CSourceFrames& frames);
    template <bool kAhead> void OnEscapedFrame(CByteView escaped, const CSourceFrames& frames);
    template <bool kAhead> void OnPppFrame(CByteView frame, EPppFcs fcs, const CSourceFrames& frames);
    template <bool kAhead> void OnInnerPacket(CByteView bytes, const CSourceFrames& frames);
    // Adds a fragment to its datagram: true, with the whole datagram and its frames, when it completes it;
    // else the fragment is counted as held (or cut short), by its inner name when `tunnelled`.
    bool Reassemble(CIpv4Reassembler& reassembler, const CIpv4DatagramKey& key, const CIpv4Packet& fragment,
                    const CSourceFrames& frames, bool tunnelled, CIpv4Packet& whole, const CSourceFrames*& wholeFrames);

    // Writes the message's attributes and hands it on; `innermost` is null for a message without any.
    template <bool kAhead> void Emit(const CIpv4Packet* innermost, bool tunnelled, const CSourceFrames& frames);
    // The UDP or TCP header of the innermost packet, and what it carries.
    template <bool kAhead> void WriteTransport(const CIpv4Packet& ipv4, bool tunnelled);
    template <bool kAhead>
    void WritePorts(const CIpv4Packet& ipv4, std::uint16_t sourcePort, std::uint16_t destinationPort,
                    std::int16_t indication);
    template <bool kAhead>
    void WriteTcpSip(CByteView payload, std::uint16_t sourcePort, std::uint16_t destinationPort,
                     std::int16_t indication);
    template <bool kAhead> void WriteA11(CByteView payload);
    template <bool kAhead> void WriteSip(CByteView payload);
    // Stores a text attribute (its row's kind must be text).
    template <bool kAhead> void PutText(EDecodeAttribute attribute, std::string_view text);
    // Stores an attribute's value with the kind its row gives, which must have the width of `T`.
    template <bool kAhead, EDecodeAttribute A, typename T> void Put(T value)
    {
        constexpr std::uint32_t kTypeCode = DecodeAttributeRow(A).m_typeCode;
        static_assert(QelValueWidth(kTypeCode) == sizeof(T), "a value of the attribute's own width");
        const auto bits = static_cast<std::uint64_t>(static_cast<std::make_unsigned_t<T>>(value));
        if constexpr (kAhead)
            m_pAhead->AddNumeric(A, sizeof(T), bits);
        else
            m_state.PutNumeric(m_ids[A], 0, kTypeCode, bits);
    }
    // Fills the data state with the values of a message decoded ahead; returns where the next message's begin.
    const std::uint8_t* PutDecodedAhead(const std::uint8_t* values);

    CDecoderOptions m_options;
    CDecodeAttributeIds m_ids;
    // Of each attribute, what putting a value decoded ahead back needs, looked up once.
    struct CStoreKind {
        std::int32_t m_id = 0;
        std::uint32_t m_typeCode = 0;
        std::uint32_t m_width = 0; // 0 for a text
        std::uint64_t m_mask = 0;  // of a value's bits
    };
    std::array<CStoreKind, kDecodeAttributeCount> m_storeKinds;
    CDecodeCounters m_counters;
    CDataState m_state;
    CPppReassembler m_reassembler;
    CIpv4Reassembler m_outerDatagrams;        // the capture's own IPv4 datagrams
    CIpv4Reassembler m_innerDatagrams;        // those inside the tunnels, keyed by tunnel too
    std::vector<std::uint8_t> m_vecUnescaped; // room reused for every HDLC frame
    CUdpSessionValues m_udpSessions;
    COuterLayers m_outer;
    CSourceFrames m_currentFrame;                          // the frame being decoded, alone
    const CSourceFrames* m_pOuterFrames = &m_currentFrame; // those of the outer packet (reassembled: several)
    const CSourceFrames* m_pMessageFrames = &m_currentFrame;
    std::uint64_t m_deliveredInFrame = 0;
    std::uint64_t m_outcomesInFrame = 0;
    const FMessageSink* m_pSink = nullptr; // the current Decode call's
    CDecodeAhead* m_pAhead = nullptr;      // the current DecodeAhead call's
    CCopyAhead m_adoptedCopy;
};
