/*
 * Ties the tracker's attribute names to the arrays that hold their numeric IDs, and gathers both
 * into one binding. The full list, the inputs and the outputs each pair a name array with an ID
 * array of the same length. A name and its ID are matched by position, so the order within a list
 * matters.
 */
#include "TrackerAttributes.h"

namespace {

// The order must match ETrackerAttribute, because TrackerId indexes by enumerator: kTrkGreKey is
// 17, and so is the index of "ATTR_ID_GRE_KEY" here. Too few names would still compile and leave
// null pointers at the end.
const char* const kAttributeNames[kTrackerAttributeCount] = {
    "ATTR_ID_IP_DIR",
    "ATTR_ID_GPRS_IP_PROTOCOL",
    "ATTR_ID_INTERNET_PROT_INDICATION",
    "ATTR_ID_APPLAY_SERV_SESS_PROT",
    "ATTR_ID_GPRS_UDP_SESSION",
    "ATTR_ID_APPLAY_SERV_SESS_ID",
    "ATTR_ID_CDMA_PTT_NEW_TASK_SESSION_ID",
    "ATTR_ID_GPRS_UDP_SOURCEPORT",
    "ATTR_ID_GPRS_UDP_DESTINATIONPORT",
    "ATTR_ID_GPRS_IP_SOURCE_ADDRESS",
    "ATTR_ID_GPRS_IP_DEST_ADDRESS",
    "ATTR_ID_A11_PSI",
    "ATTR_ID_A11_MESSAGE_TYPE",
    "ATTR_ID_GPRS_IP_SOURCE_ADDRESS_UL",
    "ATTR_ID_GPRS_IP_DEST_ADDRESS_UL",
    "ATTR_ID_GPRS_IP_SOURCE_ADDRESS_DL",
    "ATTR_ID_GPRS_IP_DEST_ADDRESS_DL",
    "ATTR_ID_GRE_KEY",
    "ATTR_ID_NW_SOURCE_ADDRESS",
    "ATTR_ID_NW_DEST_ADDRESS",
    "ATTR_ID_SIP_REQUEST_METHOD_TYPE",
    "ATTR_ID_SIP_RESPONSE_STATUS_CODE",
    "ATTR_ID_SIP_CALL_ID",
    "ATTR_ID_SIP_SESSION_ID",
    "ATTR_SIP_CSEQ",
    "ATTR_ID_INTERNET_APPLICATION",
};

// Sorted by name, not in enum order, so an ETrackerAttribute value is no index into this list or
// trackerInputIds.
const char* const kInputNames[kTrackerInputCount] = {
    "ATTR_ID_A11_MESSAGE_TYPE",
    "ATTR_ID_A11_PSI",
    "ATTR_ID_GPRS_IP_DEST_ADDRESS",
    "ATTR_ID_GPRS_IP_DEST_ADDRESS_DL",
    "ATTR_ID_GPRS_IP_DEST_ADDRESS_UL",
    "ATTR_ID_GPRS_IP_PROTOCOL",
    "ATTR_ID_GPRS_IP_SOURCE_ADDRESS",
    "ATTR_ID_GPRS_IP_SOURCE_ADDRESS_DL",
    "ATTR_ID_GPRS_IP_SOURCE_ADDRESS_UL",
    "ATTR_ID_GPRS_UDP_DESTINATIONPORT",
    "ATTR_ID_GPRS_UDP_SESSION",
    "ATTR_ID_GPRS_UDP_SOURCEPORT",
    "ATTR_ID_GRE_KEY",
    "ATTR_ID_INTERNET_PROT_INDICATION",
    "ATTR_ID_IP_DIR",
    "ATTR_ID_NW_DEST_ADDRESS",
    "ATTR_ID_NW_SOURCE_ADDRESS",
    "ATTR_ID_SIP_CALL_ID",
    "ATTR_ID_SIP_REQUEST_METHOD_TYPE",
    "ATTR_ID_SIP_RESPONSE_STATUS_CODE",
};

const char* const kOutputNames[kTrackerOutputCount] = {
    "ATTR_ID_APPLAY_SERV_SESS_ID",  "ATTR_ID_APPLAY_SERV_SESS_PROT", "ATTR_ID_CDMA_PTT_NEW_TASK_SESSION_ID",
    "ATTR_ID_INTERNET_APPLICATION", "ATTR_ID_SIP_SESSION_ID",
};

} // namespace

// Zero until the module's start-up resolves them.
std::int32_t trackerAttributeIds[kTrackerAttributeCount];
std::int32_t trackerInputIds[kTrackerInputCount];
std::int32_t trackerOutputIds[kTrackerOutputCount];

// A const at namespace scope is local to its source file by default; the extern declaration in the
// header makes this one linkable.
const CUnitBinding trackerBinding = {kAttributeNames, trackerAttributeIds, kTrackerAttributeCount,
                                     kInputNames,     trackerInputIds,     kTrackerInputCount,
                                     kOutputNames,    trackerOutputIds,    kTrackerOutputCount};
