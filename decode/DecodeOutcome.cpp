#include "DecodeOutcome.h"

namespace {

// Indexed by EDecodeOutcome.
constexpr const char* kOutcomeNames[] = {
    "ok",
    "link-unsupported",
    "link-truncated",
    "not-ipv4",
    "ipv4-truncated",
    "ipv4-bad-header",
    "ipv4-fragment",
    "ipv4-cut-short",
    "udp-truncated",
    "udp-bad-length",
    "udp-cut-short",
    "a11-short-header",
    "a11-unknown-type",
    "a11-extension-overrun",
    "gre-truncated",
    "gre-unknown-flags",
    "gre-unknown-protocol",
    "ppp-bad-escape",
    "ppp-bad-fcs",
    "ppp-too-short",
    "ppp-not-ipv4",
    "ppp-frame-too-long",
    "ppp-unsynchronised",
    "ppp-frame-incomplete",
    "inner-ipv4-truncated",
    "inner-ipv4-bad-header",
    "inner-ipv4-fragment",
    "inner-ipv4-cut-short",
    "inner-udp-truncated",
    "inner-udp-bad-length",
    "inner-udp-cut-short",
    "sip-incomplete",
};
static_assert(sizeof kOutcomeNames / sizeof kOutcomeNames[0] == kDecodeOutcomeCount, "one name per outcome");

} // namespace

const char* DecodeOutcomeName(EDecodeOutcome outcome)
{
    const auto index = static_cast<std::size_t>(outcome);
    return index < kDecodeOutcomeCount ? kOutcomeNames[index] : "unknown";
}

EDecodeOutcome InnerOutcome(EDecodeOutcome outcome)
{
    switch (outcome) {
    case EDecodeOutcome::kIpv4Truncated:
        return EDecodeOutcome::kInnerIpv4Truncated;
    case EDecodeOutcome::kIpv4BadHeader:
        return EDecodeOutcome::kInnerIpv4BadHeader;
    case EDecodeOutcome::kIpv4Fragment:
        return EDecodeOutcome::kInnerIpv4Fragment;
    case EDecodeOutcome::kIpv4CutShort:
        return EDecodeOutcome::kInnerIpv4CutShort;
    case EDecodeOutcome::kUdpTruncated:
        return EDecodeOutcome::kInnerUdpTruncated;
    case EDecodeOutcome::kUdpBadLength:
        return EDecodeOutcome::kInnerUdpBadLength;
    case EDecodeOutcome::kUdpCutShort:
        return EDecodeOutcome::kInnerUdpCutShort;
    default:
        return outcome;
    }
}
