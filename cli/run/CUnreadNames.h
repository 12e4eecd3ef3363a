// Attribute names in recordings that no listener reads and the decoder does not
// define (a misspelt name, most likely): the first few are named as they are first
// seen, the rest only counted. Such a name is passed over: it takes no ID in the
// schema and no place in the messages. The name lookup asks about each name once,
// so nothing is kept per name here.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "CAttributeIdTable.h"
#include "recording/CAttributeIdLookup.h"

class CSchema;

class CUnreadNames final : public INameFilter {
public:
    static constexpr std::uint64_t kNamedMost = 10;

    // `report` is handed the text of a report about a name.
    CUnreadNames(const CSchema& schema, std::function<void(std::string_view)> report);

    // An attribute that is read, or defined by the decoder.
    void MarkKnown(std::int32_t id) { m_known[id] = 1; }

    bool Keeps(std::string_view name) override;

    // The names not read beyond the named ones.
    std::uint64_t Unnamed() const { return m_count > kNamedMost ? m_count - kNamedMost : 0; }

private:
    const CSchema& m_schema;
    std::function<void(std::string_view)> m_report;
    CAttributeIdTable<std::uint8_t>
        m_known; // 1 for an attribute that is read (not vector<bool>: it gives no references)
    std::uint64_t m_count = 0;
};
