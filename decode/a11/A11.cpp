#include "a11/A11.h"

namespace {

constexpr std::size_t kRequestHeaderLength = 24;
constexpr std::size_t kOtherHeaderLength = 20;
constexpr std::uint8_t kSessionUpdate = 22;
constexpr std::uint8_t kSessionUpdateAck = 23;

// Extensions 36 to 38 (generalized authentication, critical vendor specific) carry a
// subtype or reserved byte and a 2-byte length; all others a 1-byte length.
constexpr std::uint8_t kFirstLongExtension = 36;
constexpr std::uint8_t kLastLongExtension = 38;
constexpr std::size_t kShortExtensionHeader = 2;
constexpr std::size_t kLongExtensionHeader = 4;

// Session Specific Extension data: protocol type (2), key (4), ...
constexpr std::uint8_t kSessionSpecificExtension = 39;
constexpr std::size_t kSessionKeyOffset = 2;
constexpr std::size_t kSessionKeyLength = 4;
// ... then reserved and session ID version (2), MN session reference ID (2), MN ID type (2),
// MN ID length (1) and the MN ID: BCD digits, low half first, the first octet's low half
// the odd/even indicator (1: an odd count of digits; else the last half is filler).
constexpr std::size_t kMnIdLengthOffset = 12;
constexpr std::uint8_t kOddDigits = 1;

// Lifetime at octets 2-3 of a request and of a reply; the reply code at octet 1 of a reply.
constexpr std::size_t kLifetimeOffset = 2;
constexpr std::size_t kReplyCodeOffset = 1;

bool IsLongExtension(std::uint8_t type) { return type >= kFirstLongExtension && type <= kLastLongExtension; }

// The MN ID digits of a Session Specific Extension's data, when it holds them whole.
std::string MnIdDigits(CByteView payload, std::size_t data, std::size_t length)
{
    std::string digits;
    if (length <= kMnIdLengthOffset)
        return digits;
    const std::size_t idLength = payload.U8(data + kMnIdLengthOffset);
    if (idLength == 0 || kMnIdLengthOffset + 1 + idLength > length)
        return digits;
    const std::size_t id = data + kMnIdLengthOffset + 1;
    const bool odd = (payload.U8(id) & 0x0F) == kOddDigits;
    const std::size_t count = (idLength - 1) * 2 + (odd ? 1 : 0);
    digits.resize(count); // written in place, not appended a character at a time
    for (std::size_t nibble = 1; nibble <= count; ++nibble) {
        const std::uint8_t octet = payload.U8(id + nibble / 2);
        const std::uint8_t digit = nibble % 2 == 0 ? octet & 0x0F : octet >> 4;
        if (digit > 9)
            return std::string(); // not a decimal identity
        digits[nibble - 1] = static_cast<char>('0' + digit);
    }
    return digits;
}

} // namespace

std::size_t A11FixedHeaderLength(std::uint8_t type)
{
    switch (type) {
    case kA11RegistrationRequest:
        return kRequestHeaderLength;
    case kA11RegistrationReply:
    case kA11RegistrationUpdate:
    case kA11RegistrationAcknowledge:
    case kSessionUpdate:
    case kSessionUpdateAck:
        return kOtherHeaderLength;
    default:
        return 0;
    }
}

CA11Message DecodeA11(CByteView payload)
{
    if (payload.Empty())
        return OutcomeOnly<CA11Message>(EDecodeOutcome::kA11ShortHeader);
    CA11Message message;
    message.m_hasType = true;
    message.m_type = payload.U8(0);
    const std::size_t headerLength = A11FixedHeaderLength(message.m_type);
    if (headerLength == 0) {
        message.m_outcome = EDecodeOutcome::kA11UnknownType;
        return message;
    }
    if (!payload.Has(0, headerLength)) {
        message.m_outcome = EDecodeOutcome::kA11ShortHeader;
        return message;
    }

    if (message.m_type == kA11RegistrationRequest || message.m_type == kA11RegistrationReply) {
        message.m_hasLifetime = true;
        message.m_lifetime = payload.U16(kLifetimeOffset);
    }
    if (message.m_type == kA11RegistrationReply) {
        message.m_hasReplyCode = true;
        message.m_replyCode = payload.U8(kReplyCodeOffset);
    }

    std::size_t offset = headerLength;
    while (offset < payload.Size()) {
        const std::uint8_t type = payload.U8(offset);
        const bool isLong = IsLongExtension(type);
        const std::size_t extensionHeader = isLong ? kLongExtensionHeader : kShortExtensionHeader;
        if (!payload.Has(offset, extensionHeader)) {
            message.m_outcome = EDecodeOutcome::kA11ExtensionOverrun;
            break;
        }
        const std::size_t length = isLong ? payload.U16(offset + 2) : payload.U8(offset + 1);
        const std::size_t data = offset + extensionHeader;
        if (!payload.Has(data, length)) {
            message.m_outcome = EDecodeOutcome::kA11ExtensionOverrun;
            break;
        }
        if (type == kSessionSpecificExtension && !message.m_hasKey) {
            if (length < kSessionKeyOffset + kSessionKeyLength) {
                message.m_outcome = EDecodeOutcome::kA11ExtensionOverrun;
                break;
            }
            message.m_hasKey = true;
            message.m_key = payload.U32(data + kSessionKeyOffset);
            message.m_subscriber = MnIdDigits(payload, data, length);
        }
        offset = data + length;
    }
    return message;
}
