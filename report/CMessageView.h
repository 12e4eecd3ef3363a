// Typed reads of one message's attributes for the report, after the listeners
// have run: what the decoder put there and what the listeners wrote.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "CDataState.h"
#include "QelRetValAccess.h"
#include "ReportAttributes.h"
#include "ReportMessage.h"

// One report attribute of a message as a block of copies keeps it (CReportBlock): a head word, with
// element 0's kind, the attribute and flags, and the value's word, its bits (as QelRetValAccess::Bits
// gives them); for a text its place among the block's bytes. An array's present elements follow as
// integers in the block, their place in a third word. Two words, not one packed, so that the usual
// value is copied with no test of its width: the copy's cost is its instructions, not its bytes.
//
//     head: bits 0-31 the kind   32-39 the attribute (EReportAttribute)   48-55 flags
struct CCopiedValue {
    static constexpr std::uint8_t kPresent = 1; // element 0 holds a value
    static constexpr std::uint8_t kArray = 2;   // the message held more than element 0
    static constexpr std::uint8_t kDecoded = 4; // a text whose bytes lie in the decoding thread's copy

    static constexpr std::uint64_t Head(std::uint32_t typeCode, std::uint8_t attribute, std::uint8_t flags)
    {
        return typeCode | static_cast<std::uint64_t>(attribute) << 32 | static_cast<std::uint64_t>(flags) << 48;
    }
    // A text's or array's place: first << 32 | count (a text's bytes up to its first NUL, as the
    // text conversion reads it).
    static std::uint64_t Span(std::size_t first, std::size_t count)
    {
        return static_cast<std::uint64_t>(first) << 32 | static_cast<std::uint32_t>(count);
    }
    static std::size_t SpanFirst(std::uint64_t span) { return static_cast<std::size_t>(span >> 32); }
    static std::size_t SpanCount(std::uint64_t span) { return static_cast<std::size_t>(span & 0xFFFFFFFFu); }

    std::uint8_t Attribute() const { return static_cast<std::uint8_t>(m_word >> 32); }
    std::uint8_t Flags() const { return static_cast<std::uint8_t>(m_word >> 48); }
    std::uint32_t TypeCode() const { return static_cast<std::uint32_t>(m_word); }
    std::uint64_t Bits() const { return this[1].m_word; }
    // The word after the value's: an array's span.
    const CCopiedValue& Tail() const { return this[2]; }
    // The next attribute's head: past the value's word and an array's span, without a branch.
    const CCopiedValue* Next() const { return this + 2 + ((Flags() & kArray) != 0); }

    std::uint64_t m_word;
};
static_assert(sizeof(CCopiedValue) == sizeof(std::uint64_t), "a copied value is one word");

// A copied message's attributes, each its value or null, and the block's storage they refer to.
struct CCopiedMessage {
    std::array<const CCopiedValue*, kReportAttributeCount> m_values{};
    const char* m_pBytes = nullptr;
    const char* m_pDecodedBytes = nullptr; // of the texts marked kDecoded
    const std::int64_t* m_pIntegers = nullptr;
    bool m_bWithheld = false; // the message has no Call-ID: its kWithCallId attributes were left out
};

// Reads either the data state itself (the report inline) or a copy of what the report reads of it
// (the report on a thread of its own); the report's logic reads both alike.
class CMessageView {
public:
    CMessageView(const CDataState& state, const CReportAttributeIds& ids) : m_pState(&state), m_pIds(&ids) {}
    explicit CMessageView(const CCopiedMessage& copy) : m_pCopy(&copy) {}

    bool Has(EReportAttribute attribute) const
    {
        std::uint32_t typeCode = 0;
        std::uint64_t bits = 0;
        return Value(attribute, typeCode, bits);
    }
    template <typename T> std::optional<T> Get(EReportAttribute attribute) const
    {
        std::uint32_t typeCode = 0;
        std::uint64_t bits = 0;
        if (!Value(attribute, typeCode, bits))
            return std::nullopt;
        // A record of the very kind asked for (as the decoder writes its attributes) needs no conversion.
        if (typeCode == KindOf<T>()) {
            T value;
            std::memcpy(&value, &bits, sizeof value); // the low bytes first, as the record keeps them
            return value;
        }
        // A text converts to 0, and its bits are a pointer no record may own twice.
        if (typeCode == kQelTypeText)
            return T{0};
        return static_cast<T>(QelRetValAccess::MakeNumeric(typeCode, bits));
    }
    // The present elements of an array attribute, in order, as integers; empty when it has none.
    void Integers(EReportAttribute attribute, std::vector<std::int64_t>& values) const;
    // A text attribute, borrowed from the data state or the copy; absent when the record is not a text.
    std::optional<std::string_view> Text(EReportAttribute attribute) const;
    // An address and port attribute's values, either of them absent.
    struct CEndpoint {
        std::optional<std::uint32_t> m_address;
        std::optional<std::uint16_t> m_port;
        bool operator<(const CEndpoint& other) const
        {
            return std::tie(m_address, m_port) < std::tie(other.m_address, other.m_port);
        }
    };
    CEndpoint Endpoint(EReportAttribute address, EReportAttribute port) const
    {
        return {Get<std::uint32_t>(address), Get<std::uint16_t>(port)};
    }

private:
    template <typename T> static constexpr std::uint32_t KindOf()
    {
        if constexpr (std::is_same_v<T, std::uint8_t>)
            return kQelTypeUInt8;
        else if constexpr (std::is_same_v<T, std::uint16_t>)
            return kQelTypeUInt16;
        else if constexpr (std::is_same_v<T, std::int16_t>)
            return kQelTypeInt16;
        else if constexpr (std::is_same_v<T, std::uint32_t>)
            return kQelTypeUInt32;
        else if constexpr (std::is_same_v<T, std::int32_t>)
            return kQelTypeInt32;
        else if constexpr (std::is_same_v<T, std::uint64_t>)
            return kQelTypeUInt64;
        else {
            static_assert(std::is_same_v<T, std::int64_t>, "an integer kind of the host's records");
            return kQelTypeInt64;
        }
    }

    // Element 0's kind and value bytes; false when the message holds no value there.
    bool Value(EReportAttribute attribute, std::uint32_t& typeCode, std::uint64_t& bits) const
    {
        if (m_pState != nullptr) {
            const QelRetVal* record = Record(attribute);
            if (record == nullptr)
                return false;
            typeCode = record->typeCode;
            bits = QelRetValAccess::Bits(*record);
            return true;
        }
        const CCopiedValue* value = Copied(attribute);
        if (value == nullptr || (value->Flags() & CCopiedValue::kPresent) == 0)
            return false;
        typeCode = value->TypeCode();
        bits = value->Bits();
        return true;
    }
    // A copied attribute's value, or null when the message held none.
    const CCopiedValue* Copied(EReportAttribute attribute) const
    {
        const CCopiedValue* value = m_pCopy->m_values[static_cast<std::size_t>(attribute)];
        if (value == nullptr && m_pCopy->m_bWithheld && ReportReadingOf(attribute) == EReportReading::kWithCallId)
            ReadWithheld(attribute);
        return value;
    }
    // The report read what the copy left out: its table says when it reads the attribute wrongly.
    [[noreturn]] static void ReadWithheld(EReportAttribute attribute);
    const QelRetVal* Record(EReportAttribute attribute) const
    {
        const QelRetVal* record = m_pState->Find((*m_pIds)[attribute], 0);
        return record != nullptr && record->IsPresent() ? record : nullptr;
    }

    const CDataState* m_pState = nullptr;
    const CReportAttributeIds* m_pIds = nullptr;
    const CCopiedMessage* m_pCopy = nullptr;
};

// The dotted text of an IPv4 address stored first octet most significant.
std::string Ipv4Text(std::uint32_t address);

// Room for the longest endpoint text, "255.255.255.255:65535".
constexpr std::size_t kEndpointTextBytes = 24;
// "a.b.c.d:port", or "a.b.c.d" when the port is absent, written into `text`; empty when the address is absent.
std::string_view EndpointText(const CMessageView::CEndpoint& endpoint, char (&text)[kEndpointTextBytes]);
