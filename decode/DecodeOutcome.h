// What went wrong, or was left undecoded, while decoding a frame. Every layer
// reports one outcome; the frame decoder counts every outcome other than kOk,
// so that nothing is dropped without being counted.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// X(enumerator, name in summaries, the same outcome met inside a tunnel)
#define QEL_DECODE_OUTCOMES(X)                                                                                         \
    X(Ok, "ok", Ok)                                                                                                    \
    /* Link layer. */                                                                                                  \
    /* a link type the decoder does not read */                                                                        \
    X(LinkUnsupported, "link-unsupported", LinkUnsupported)                                                            \
    /* the link header is cut */                                                                                       \
    X(LinkTruncated, "link-truncated", LinkTruncated)                                                                  \
    /* another network layer (ARP, IPv6, 802.3 LLC, ...) */                                                            \
    X(NotIpv4, "not-ipv4", NotIpv4)                                                                                    \
    /* The outermost IPv4 header. */                                                                                   \
    /* the header is cut */                                                                                            \
    X(Ipv4Truncated, "ipv4-truncated", InnerIpv4Truncated)                                                             \
    /* version, header length or total length is impossible */                                                         \
    X(Ipv4BadHeader, "ipv4-bad-header", InnerIpv4BadHeader)                                                            \
    /* a fragment held for reassembly: its datagram comes with the frame that completes it */                          \
    X(Ipv4Fragment, "ipv4-fragment", InnerIpv4Fragment)                                                                \
    /* the datagram is longer than the bytes captured; what is there is decoded */                                     \
    X(Ipv4CutShort, "ipv4-cut-short", InnerIpv4CutShort)                                                               \
    /* a fragment overlapping bytes already held, or past its datagram's end (the lowest offset wins) */               \
    X(Ipv4FragmentOverlap, "ipv4-fragment-overlap", InnerIpv4FragmentOverlap)                                          \
    /* a fragment given up: its datagram outlived a bound or the capture ended first */                                \
    X(Ipv4FragmentIncomplete, "ipv4-fragment-incomplete", InnerIpv4FragmentIncomplete)                                 \
    /* UDP (the innermost packet's). */                                                                                \
    /* the header is cut */                                                                                            \
    X(UdpTruncated, "udp-truncated", InnerUdpTruncated)                                                                \
    /* the length field is below the header's own length */                                                            \
    X(UdpBadLength, "udp-bad-length", InnerUdpBadLength)                                                               \
    /* the length field runs past the packet; the bytes there are decoded */                                           \
    X(UdpCutShort, "udp-cut-short", InnerUdpCutShort)                                                                  \
    /* TCP (the innermost packet's). */                                                                                \
    /* the header, or the options its data offset claims, is cut */                                                    \
    X(TcpTruncated, "tcp-truncated", InnerTcpTruncated)                                                                \
    /* the data offset is below the header's own length */                                                             \
    X(TcpBadHeader, "tcp-bad-header", InnerTcpBadHeader)                                                               \
    /* a segment holding part of a SIP message (only whole messages are decoded) */                                    \
    X(TcpSipPartial, "tcp-sip-partial", TcpSipPartial)                                                                 \
    /* A11. */                                                                                                         \
    /* shorter than its type's fixed header (or empty) */                                                              \
    X(A11ShortHeader, "a11-short-header", A11ShortHeader)                                                              \
    /* a type without a known fixed header: extensions not walked */                                                   \
    X(A11UnknownType, "a11-unknown-type", A11UnknownType)                                                              \
    /* an extension runs past the message, or the session extension holds no key */                                    \
    X(A11ExtensionOverrun, "a11-extension-overrun", A11ExtensionOverrun)                                               \
    /* GRE. */                                                                                                         \
    /* the header (or its 3GPP2 attributes) is cut */                                                                  \
    X(GreTruncated, "gre-truncated", GreTruncated)                                                                     \
    /* routing, strict source route, recursion or a version above 1 */                                                 \
    X(GreUnknownFlags, "gre-unknown-flags", GreUnknownFlags)                                                           \
    /* a payload protocol the decoder does not carry */                                                                \
    X(GreUnknownProtocol, "gre-unknown-protocol", GreUnknownProtocol)                                                  \
    /* PPP. */                                                                                                         \
    /* an escape right before the closing flag (an aborted frame) */                                                   \
    X(PppBadEscape, "ppp-bad-escape", PppBadEscape)                                                                    \
    /* the frame check sequence is wrong */                                                                            \
    X(PppBadFcs, "ppp-bad-fcs", PppBadFcs)                                                                             \
    /* too short for its protocol field (and FCS) */                                                                   \
    X(PppTooShort, "ppp-too-short", PppTooShort)                                                                       \
    /* LCP, IPCP and other protocols: no inner packet */                                                               \
    X(PppNotIpv4, "ppp-not-ipv4", PppNotIpv4)                                                                          \
    /* a frame grew past the reassembly bound and was dropped */                                                       \
    X(PppFrameTooLong, "ppp-frame-too-long", PppFrameTooLong)                                                          \
    /* bytes before the first flag of a stream (a frame begun before the capture) */                                   \
    X(PppUnsynchronised, "ppp-unsynchronised", PppUnsynchronised)                                                      \
    /* a packet holding only part of a frame, held: the frame comes with the packet that completes it */               \
    X(PppFrameHeld, "ppp-frame-held", PppFrameHeld)                                                                    \
    /* a partial frame given up: gap in its stream, stream evicted, or end of capture */                               \
    X(PppFrameIncomplete, "ppp-frame-incomplete", PppFrameIncomplete)                                                  \
    /* The inner IPv4 packet and its UDP or TCP header, inside a tunnel. */                                            \
    X(InnerIpv4Truncated, "inner-ipv4-truncated", InnerIpv4Truncated)                                                  \
    X(InnerIpv4BadHeader, "inner-ipv4-bad-header", InnerIpv4BadHeader)                                                 \
    /* delivered with its IPv4 attributes only */                                                                      \
    X(InnerIpv4Fragment, "inner-ipv4-fragment", InnerIpv4Fragment)                                                     \
    X(InnerIpv4CutShort, "inner-ipv4-cut-short", InnerIpv4CutShort)                                                    \
    X(InnerIpv4FragmentOverlap, "inner-ipv4-fragment-overlap", InnerIpv4FragmentOverlap)                               \
    X(InnerIpv4FragmentIncomplete, "inner-ipv4-fragment-incomplete", InnerIpv4FragmentIncomplete)                      \
    X(InnerUdpTruncated, "inner-udp-truncated", InnerUdpTruncated)                                                     \
    X(InnerUdpBadLength, "inner-udp-bad-length", InnerUdpBadLength)                                                    \
    X(InnerUdpCutShort, "inner-udp-cut-short", InnerUdpCutShort)                                                       \
    X(InnerTcpTruncated, "inner-tcp-truncated", InnerTcpTruncated)                                                     \
    X(InnerTcpBadHeader, "inner-tcp-bad-header", InnerTcpBadHeader)                                                    \
    /* SIP. */                                                                                                         \
    /* a SIP start line without a readable Call-ID or CSeq */                                                          \
    X(SipIncomplete, "sip-incomplete", SipIncomplete)

enum class EDecodeOutcome : std::uint8_t {
#define QEL_DECODE_OUTCOME_ENUM(name, text, inner) k##name,
    QEL_DECODE_OUTCOMES(QEL_DECODE_OUTCOME_ENUM)
#undef QEL_DECODE_OUTCOME_ENUM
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
// Inline, as every inner packet asks.
inline constexpr EDecodeOutcome kInnerOutcomes[kDecodeOutcomeCount] = {
#define QEL_DECODE_OUTCOME_INNER(name, text, inner) EDecodeOutcome::k##inner,
    QEL_DECODE_OUTCOMES(QEL_DECODE_OUTCOME_INNER)
#undef QEL_DECODE_OUTCOME_INNER
};
inline EDecodeOutcome InnerOutcome(EDecodeOutcome outcome)
{
    const auto index = static_cast<std::size_t>(outcome);
    return index < kDecodeOutcomeCount ? kInnerOutcomes[index] : outcome;
}

// The decoder's tallies for a summary.
struct CDecodeCounters {
    std::uint64_t m_frames = 0;        // frames given to the decoder
    std::uint64_t m_messages = 0;      // data states handed on (at least one per frame)
    std::uint64_t m_decoded = 0;       // frames that gave their messages with no outcome counted
    std::uint64_t m_pppFcsChecked = 0; // PPP frames whose FCS-16 was checked
    std::uint64_t m_otherParts = 0;    // frames skipped as another run's (CDecoderOptions::m_pOuterFilter)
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
        m_decoded += other.m_decoded;
        m_pppFcsChecked += other.m_pppFcsChecked;
        m_otherParts += other.m_otherParts;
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
