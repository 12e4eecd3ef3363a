// The tracker unit's attributes: names, their module-wide IDs and the tracker's
// input and output lists.
#pragma once

#include <cstddef>
#include <cstdint>

#include "AttributeBinding.h"

// In the order the IDs are resolved at load.
enum ETrackerAttribute : std::size_t {
    // Values start at 0 without gaps, so each is an index into trackerAttributeIds. A new
    // attribute needs its name at the same place in kAttributeNames.
    kTrkIpDir,
    kTrkGprsIpProtocol,
    kTrkInternetProtIndication,
    kTrkApplayServSessProt,
    kTrkGprsUdpSession,
    kTrkApplayServSessId,
    kTrkCdmaPttNewTaskSessionId,
    kTrkGprsUdpSourcePort,
    kTrkGprsUdpDestinationPort,
    kTrkGprsIpSourceAddress,
    kTrkGprsIpDestAddress,
    kTrkA11Psi,
    kTrkA11MessageType,
    kTrkGprsIpSourceAddressUl,
    kTrkGprsIpDestAddressUl,
    kTrkGprsIpSourceAddressDl,
    kTrkGprsIpDestAddressDl,
    kTrkGreKey,
    kTrkNwSourceAddress,
    kTrkNwDestAddress,
    kTrkSipRequestMethodType,
    kTrkSipResponseStatusCode,
    kTrkSipCallId,
    kTrkSipSessionId,
    // In neither the input nor the output list: 20 inputs, 5 outputs and this one make up the 26
    // attributes.
    kTrkSipCseq,
    kTrkInternetApplication,
    kTrackerAttributeCount
};

constexpr std::size_t kTrackerInputCount = 20;
constexpr std::size_t kTrackerOutputCount = 5;

extern std::int32_t trackerAttributeIds[kTrackerAttributeCount];
extern std::int32_t trackerInputIds[kTrackerInputCount];
extern std::int32_t trackerOutputIds[kTrackerOutputCount];

extern const CUnitBinding trackerBinding;

// Returns 0 until the IDs are resolved. kTrackerAttributeCount is no valid argument: it lies one
// past the end.
inline std::int32_t TrackerId(ETrackerAttribute attribute) { return trackerAttributeIds[attribute]; }
