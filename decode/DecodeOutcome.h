// What went wrong, or was left undecoded, while decoding a frame. Every layer
// reports one outcome; the frame decoder counts every outcome other than kOk,
// so that nothing is dropped without being counted.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

enum class EDecodeOutcome : std::uint8_t {
    kOk,
    // Link layer.
    kLinkUnsupported, // a link type the decoder does not read
    kLinkTruncated,   // the link header is cut
    kNotIpv4,         // another network layer (ARP, IPv6, 802.3 LLC, ...)
    // The outermost IPv4 header.
    kIpv4Truncated, // the header is cut
    kIpv4BadHeader, // version, header length or total length is impossible
    kIpv4Fragment,  // a fragment of a datagram
    kIpv4CutShort,  // the datagram is longer than the bytes captured; what is there is decoded
    // UDP (the innermost packet's).
    kUdpTruncated, // the header is cut
    kUdpBadLength, // the length field is below the header's own length
    kUdpCutShort,  // the length field runs past the packet; the bytes there are decoded
    // A11.
    kA11ShortHeader,      // shorter than its type's fixed header (or empty)
    kA11UnknownType,      // a type without a known fixed header: extensions not walked
    kA11ExtensionOverrun, // an extension runs past the message, or the session extension holds no key
    // GRE.
    kGreTruncated,       // the header (or its 3GPP2 attributes) is cut
    kGreUnknownFlags,    // routing, strict source route, recursion or a version above 1
    kGreUnknownProtocol, // a payload protocol the decoder does not carry
    // PPP.
    kPppBadEscape,       // an escape right before the closing flag (an aborted frame)
    kPppBadFcs,          // the frame check sequence is wrong
    kPppTooShort,        // too short for its protocol field (and FCS)
    kPppNotIpv4,         // LCP, IPCP and other protocols: no inner packet
    kPppFrameTooLong,    // a frame grew past the reassembly bound and was dropped
    kPppUnsynchronised,  // bytes before the first flag of a stream (a frame begun before the capture)
    kPppFrameIncomplete, // a partial frame given up: gap in its stream, stream evicted, or end of capture
    // The inner IPv4 packet and its UDP header, inside a tunnel.
    kInnerIpv4Truncated,
    kInnerIpv4BadHeader,
    kInnerIpv4Fragment, // delivered with its IPv4 attributes only
    kInnerIpv4CutShort,
    kInnerUdpTruncated,
    kInnerUdpBadLength,
    kInnerUdpCutShort,
    // SIP.
    kSipIncomplete, // a SIP start line without a readable Call-ID or CSeq

    kCount
};

constexpr std::size_t kDecodeOutcomeCount = static_cast<std::size_t>(EDecodeOutcome::kCount);

// A layer's result that holds nothing but the outcome (every layer result has m_outcome).
template <class TResult> TResult OutcomeOnly(EDecodeOutcome outcome)
{
    TResult result{};
    result.m_outcome = outcome;
    return result;
}

// The outcome's name in summaries, e.g. "ppp-bad-fcs"; "ok" for kOk.
const char* DecodeOutcomeName(EDecodeOutcome outcome);

// The same outcome met in the packet inside a tunnel (IPv4 and UDP outcomes; others unchanged).
EDecodeOutcome InnerOutcome(EDecodeOutcome outcome);

// The decoder's tallies for a summary.
struct CDecodeCounters {
    std::uint64_t m_frames = 0;   // frames given to the decoder
    std::uint64_t m_messages = 0; // data states handed on (at least one per frame)
    std::array<std::uint64_t, kDecodeOutcomeCount> m_outcomes{};

    std::uint64_t Count(EDecodeOutcome outcome) const { return m_outcomes[static_cast<std::size_t>(outcome)]; }
    void Add(EDecodeOutcome outcome)
    {
        if (outcome != EDecodeOutcome::kOk)
            ++m_outcomes[static_cast<std::size_t>(outcome)];
    }

    CDecodeCounters& operator+=(const CDecodeCounters& other)
    {
        m_frames += other.m_frames;
        m_messages += other.m_messages;
        for (std::size_t i = 0; i < kDecodeOutcomeCount; ++i)
            m_outcomes[i] += other.m_outcomes[i];
        return *this;
    }

    // Calls visit(name, count) for every outcome counted at least once, in declaration order.
    template <class F> void ForEachOutcome(F&& visit) const
    {
        for (std::size_t i = 1; i < kDecodeOutcomeCount; ++i)
            if (m_outcomes[i] != 0)
                visit(DecodeOutcomeName(static_cast<EDecodeOutcome>(i)), m_outcomes[i]);
    }
};
