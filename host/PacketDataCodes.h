// Codes of the host's schema for packet-data messages, shared by whoever writes
// them into a data state (the capture decoder) and whoever reads them (the
// listeners). Each is defined here only.
#pragma once

#include <cstdint>
#include <string_view>

// IP protocol numbers as "ATTR_ID_GPRS_IP_PROTOCOL" carries them (IANA's assigned numbers).
constexpr std::uint8_t kIpProtocolTcp = 6;
constexpr std::uint8_t kIpProtocolUdp = 17;
constexpr std::uint8_t kIpProtocolGre = 47;

// A11 registration message types, as "ATTR_ID_A11_MESSAGE_TYPE" carries them.
constexpr std::uint8_t kA11RegistrationRequest = 1;
constexpr std::uint8_t kA11RegistrationReply = 3;
constexpr std::uint8_t kA11RegistrationUpdate = 20;
constexpr std::uint8_t kA11RegistrationAcknowledge = 21;

// Which side a registration message travels from: request and acknowledge go
// from the radio network (PCF) to the serving node (PDSN), the uplink way;
// reply and update the other way. Any other type is no registration message.
enum class EA11Registration { kNone, kTowardsPdsn, kTowardsPcf };

constexpr EA11Registration ClassifyA11Message(std::uint8_t messageType)
{
    switch (messageType) {
    case kA11RegistrationRequest:
    case kA11RegistrationAcknowledge:
        return EA11Registration::kTowardsPdsn;
    case kA11RegistrationReply:
    case kA11RegistrationUpdate:
        return EA11Registration::kTowardsPcf;
    default:
        return EA11Registration::kNone;
    }
}

// Application-protocol indications ("ATTR_ID_INTERNET_PROT_INDICATION" and
// "ATTR_ID_APPLAY_SERV_SESS_PROT").
constexpr std::int16_t kIndicationNone = 0;
constexpr std::int16_t kIndicationSip = 7;           // SIP: its session IDs derive from the Call-ID
constexpr std::int16_t kIndicationPttSignalling = 8; // SIP of push-to-talk: its session ID is carried
constexpr std::int16_t kIndicationMedia = 9;         // media of a session: direction and port only

// Packet directions ("ATTR_ID_IP_DIR").
constexpr std::uint8_t kDirectionDownlink = 1;
constexpr std::uint8_t kDirectionUplink = 2;
constexpr std::uint8_t kDirectionUndetermined = 3;

// SIP request method codes ("ATTR_ID_SIP_REQUEST_METHOD_TYPE"), one row each:
// X(enumerator, method name as SIP writes it, code).
#define QEL_SIP_METHODS(X)                                                                                             \
    X(Register, "REGISTER", 1)                                                                                         \
    X(Options, "OPTIONS", 2)                                                                                           \
    X(Invite, "INVITE", 3)                                                                                             \
    X(Ack, "ACK", 4)                                                                                                   \
    X(Bye, "BYE", 5)                                                                                                   \
    X(Cancel, "CANCEL", 6)                                                                                             \
    X(Prack, "PRACK", 7)                                                                                               \
    X(Update, "UPDATE", 8)                                                                                             \
    X(Info, "INFO", 9)                                                                                                 \
    X(Subscribe, "SUBSCRIBE", 10)                                                                                      \
    X(Notify, "NOTIFY", 11)                                                                                            \
    X(Refer, "REFER", 12)                                                                                              \
    X(Message, "MESSAGE", 13)                                                                                          \
    X(Publish, "PUBLISH", 14)

// The code of any method without a row.
constexpr std::uint32_t kSipMethodOther = 0;
#define QEL_SIP_METHOD_CODE(name, text, code) constexpr std::uint32_t kSipMethod##name = code;
QEL_SIP_METHODS(QEL_SIP_METHOD_CODE)
#undef QEL_SIP_METHOD_CODE

struct CSipMethod {
    std::string_view m_name;
    std::uint32_t m_code;
};

constexpr CSipMethod kSipMethods[] = {
#define QEL_SIP_METHOD_ROW(name, text, code) {text, code},
    QEL_SIP_METHODS(QEL_SIP_METHOD_ROW)
#undef QEL_SIP_METHOD_ROW
};

// The method name of a code, or empty for kSipMethodOther and codes without a row.
constexpr std::string_view SipMethodName(std::uint32_t code)
{
    for (const CSipMethod& method : kSipMethods)
        if (method.m_code == code)
            return method.m_name;
    return {};
}
