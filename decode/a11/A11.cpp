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

bool IsLongExtension(std::uint8_t type) { return type >= kFirstLongExtension && type <= kLastLongExtension; }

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
        }
        offset = data + length;
    }
    return message;
}
