// Typed reads of one message's attributes for the report, after the listeners
// have run: what the decoder put there and what the listeners wrote.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "CDataState.h"
#include "ReportAttributes.h"
#include "ReportMessage.h"

class CMessageView {
public:
    CMessageView(const CDataState& state, const CReportAttributeIds& ids) : m_state(state), m_ids(ids) {}

    bool Has(EReportAttribute attribute) const { return Record(attribute) != nullptr; }
    template <typename T> std::optional<T> Get(EReportAttribute attribute) const
    {
        const QelRetVal* record = Record(attribute);
        if (record == nullptr)
            return std::nullopt;
        // A record of the very kind asked for (as the decoder writes its attributes) needs no conversion.
        if (record->typeCode == KindOf<T>()) {
            T value;
            std::memcpy(&value, record->value, sizeof value);
            return value;
        }
        return static_cast<T>(*record);
    }
    // The present elements of an array attribute, in order, as integers; empty when it has none.
    void Integers(EReportAttribute attribute, std::vector<std::int64_t>& values) const;
    // A text attribute, borrowed from the data state; absent when the record is not a text.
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

    const QelRetVal* Record(EReportAttribute attribute) const
    {
        const QelRetVal* record = m_state.Find(m_ids[attribute], 0);
        return record != nullptr && record->IsPresent() ? record : nullptr;
    }

    const CDataState& m_state;
    const CReportAttributeIds& m_ids;
};

// The dotted text of an IPv4 address stored first octet most significant.
std::string Ipv4Text(std::uint32_t address);

// Room for the longest endpoint text, "255.255.255.255:65535".
constexpr std::size_t kEndpointTextBytes = 24;
// "a.b.c.d:port", or "a.b.c.d" when the port is absent, written into `text`; empty when the address is absent.
std::string_view EndpointText(const CMessageView::CEndpoint& endpoint, char (&text)[kEndpointTextBytes]);
