// The link layer (Ethernet II with IEEE 802.1Q/802.1ad tags, Linux cooked capture, raw IP, BSD loopback; numbered as
// the tcpdump.org link-type registry): finds the IPv4 packet in a captured frame.
#pragma once

#include <cstdint>

#include "ByteView.h"
#include "DecodeOutcome.h"

// Link types by the numbers capture files use (LINKTYPE_*), not a platform's DLT_* values.
constexpr std::int32_t kLinkTypeNull = 0;       // BSD loopback: 4-byte family in the writer's byte order
constexpr std::int32_t kLinkTypeEthernet = 1;   // Ethernet II, with 802.1Q / 802.1ad tags
constexpr std::int32_t kLinkTypeRaw = 101;      // raw IPv4 or IPv6
constexpr std::int32_t kLinkTypeLoop = 108;     // OpenBSD loopback: 4-byte family in network order
constexpr std::int32_t kLinkTypeLinuxSll = 113; // Linux cooked capture v1
constexpr std::int32_t kLinkTypeIpv4 = 228;     // raw IPv4
constexpr std::int32_t kLinkTypeLinuxSll2 = 276;

// Every link type DecodeLink knows.
constexpr std::int32_t kSupportedLinkTypes[] = {kLinkTypeNull,     kLinkTypeEthernet, kLinkTypeRaw,      kLinkTypeLoop,
                                                kLinkTypeLinuxSll, kLinkTypeIpv4,     kLinkTypeLinuxSll2};

struct CLinkFrame {
    EDecodeOutcome m_outcome = EDecodeOutcome::kOk; // kOk, kLinkUnsupported, kLinkTruncated or kNotIpv4
    CByteView m_ipv4;                               // with kOk: the bytes from the IPv4 header on
};

CLinkFrame DecodeLink(std::int32_t linkType, CByteView frame);
