// Drives whole messages through a tracker on the runtime's data state and
// describes the writes it makes, one text per write, in the order made.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <unordered_map>
#include <vector>

#include "CDataState.h"
#include "CListenerPTTSessionTracker.h"
#include "QelRetValAccess.h"

// Attribute names, shortened for the tables.
inline constexpr const char kIpProtocol[] = "ATTR_ID_GPRS_IP_PROTOCOL";
inline constexpr const char kA11Type[] = "ATTR_ID_A11_MESSAGE_TYPE";
inline constexpr const char kIndication[] = "ATTR_ID_INTERNET_PROT_INDICATION";
inline constexpr const char kSessProt[] = "ATTR_ID_APPLAY_SERV_SESS_PROT";
inline constexpr const char kIpDir[] = "ATTR_ID_IP_DIR";
inline constexpr const char kSourcePort[] = "ATTR_ID_GPRS_UDP_SOURCEPORT";
inline constexpr const char kDestPort[] = "ATTR_ID_GPRS_UDP_DESTINATIONPORT";
inline constexpr const char kAppPort[] = "ATTR_ID_INTERNET_APPLICATION";
inline constexpr const char kPsi[] = "ATTR_ID_A11_PSI";
inline constexpr const char kGreKey[] = "ATTR_ID_GRE_KEY";
inline constexpr const char kSourceUl[] = "ATTR_ID_GPRS_IP_SOURCE_ADDRESS_UL";
inline constexpr const char kDestUl[] = "ATTR_ID_GPRS_IP_DEST_ADDRESS_UL";
inline constexpr const char kSourceDl[] = "ATTR_ID_GPRS_IP_SOURCE_ADDRESS_DL";
inline constexpr const char kDestDl[] = "ATTR_ID_GPRS_IP_DEST_ADDRESS_DL";
inline constexpr const char kSource[] = "ATTR_ID_GPRS_IP_SOURCE_ADDRESS";
inline constexpr const char kDest[] = "ATTR_ID_GPRS_IP_DEST_ADDRESS";
inline constexpr const char kNwSource[] = "ATTR_ID_NW_SOURCE_ADDRESS";
inline constexpr const char kNwDest[] = "ATTR_ID_NW_DEST_ADDRESS";
inline constexpr const char kUdpSession[] = "ATTR_ID_GPRS_UDP_SESSION";
inline constexpr const char kCallId[] = "ATTR_ID_SIP_CALL_ID";
inline constexpr const char kMethod[] = "ATTR_ID_SIP_REQUEST_METHOD_TYPE";
inline constexpr const char kStatus[] = "ATTR_ID_SIP_RESPONSE_STATUS_CODE";
inline constexpr const char kSipSessionId[] = "ATTR_ID_SIP_SESSION_ID";
inline constexpr const char kCseq[] = "ATTR_SIP_CSEQ";
inline constexpr const char kServSessId[] = "ATTR_ID_APPLAY_SERV_SESS_ID";
inline constexpr const char kNewTask[] = "ATTR_ID_CDMA_PTT_NEW_TASK_SESSION_ID";

// One attribute of a message.
struct CField {
    std::string m_name;
    QelRetVal m_record;
};
using CFields = std::vector<CField>;

// `base` with `changes` added or replacing the fields of the same name.
CFields With(CFields base, std::initializer_list<CField> changes);
// `base` without the named fields.
CFields Without(CFields base, std::initializer_list<const char*> names);

// The schema's ID of a name the module resolved; fails the test for an unknown name.
std::int32_t AttributeId(const std::string& name);

// Texts of writes, as Describe gives them for the log.
std::string I16(const char* name, std::int16_t value);
std::string U8(const char* name, std::uint8_t value);
std::string U16(const char* name, std::uint16_t value);
std::string I64(const char* name, std::int64_t value);
std::vector<std::string> Describe(const std::vector<CWriteLogEntry>& log);

// Addresses of the two tunnel ends of a session, and the ports of its packets.
// The first address has its top bit set, so a signed 32-bit reading of it would go wrong.
constexpr std::uint32_t kAddressP = 0xC0A80001u;
constexpr std::uint32_t kAddressQ = 0x0A000002u;
constexpr std::uint16_t kSourcePortValue = 5060;
constexpr std::uint16_t kDestPortValue = 6000;

// A UDP packet from `nwSource` to `nwDest`, with both ports.
CFields UdpPacket(std::uint32_t nwSource, std::uint32_t nwDest);
// A UDP-carried uplink registration request of session `key` from `source` to `dest`.
CFields UplinkRegistration(std::uint32_t key, std::uint32_t source, std::uint32_t dest);
// A UDP packet with indication 9 in the GRE tunnel of session `key`, from `nwSource` to `nwDest`.
CFields GrePacket(std::uint32_t key, std::uint32_t nwSource, std::uint32_t nwDest);

// A downlink response 200 to a method-3 request, with indication 8 and a session ID already held.
CFields HeldSipSetup(std::int64_t sessionId, const QelRetVal& cseq);

// Values a host carries over from earlier messages, answered by GetValue2 only.
class CCarriedFields : public IQelCarriedValues {
public:
    explicit CCarriedFields(const CFields& fields);
    const QelRetVal* FindCarried(std::int32_t attributeId, std::int32_t index) const override;

private:
    std::unordered_map<std::int32_t, QelRetVal> m_mapRecords;
};

class CPttTest : public ::testing::Test {
protected:
    // Makes `fields` the current message of the data state.
    void Load(const CFields& fields);
    // Hands one message to the tracker and describes what it wrote.
    std::vector<std::string> Deliver(const CFields& fields);
    // The direction the tracker recorded for a message without one: 1 or 2, or 3 when it wrote none.
    std::uint8_t RecordedDirection(const CFields& fields);

    CListenerPTTSessionTracker m_tracker;
    CDataState m_state;
};
