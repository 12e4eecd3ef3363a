// Typed reads of one message's attributes for the report, after the listeners
// have run: what the decoder put there and what the listeners wrote.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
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
        return static_cast<T>(*record);
    }
    // The present elements of an array attribute, in order, as integers; empty when it has none.
    void Integers(EReportAttribute attribute, std::vector<std::int64_t>& values) const;
    // A text attribute, borrowed from the data state; absent when the record is not a text.
    std::optional<std::string_view> Text(EReportAttribute attribute) const;
    // "a.b.c.d:port" of an address and port attribute, or "a.b.c.d" when the port is absent.
    std::optional<std::string> Endpoint(EReportAttribute address, EReportAttribute port) const;

private:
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
