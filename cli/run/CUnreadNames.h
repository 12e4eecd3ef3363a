// Attribute names in recordings that no listener reads and the decoder does not
// define (a misspelt name, most likely): the first few are named as they are first
// seen, the rest only counted. The name lookup tells of each name once, so nothing
// is kept per name here.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "CAttributeIdTable.h"
#include "recording/CAttributeIdLookup.h"

class CUnreadNames final : public INewNameWatcher {
public:
    static constexpr std::uint64_t kNamedMost = 10;

    // `report` is handed the text of a report about a name.
    explicit CUnreadNames(std::function<void(std::string_view)> report);

    // An attribute that is read, or defined by the decoder.
    void MarkKnown(std::int32_t id) { m_known[id] = 1; }

    void OnNewName(std::string_view name, std::int32_t id) override;

    // The names not read beyond the named ones.
    std::uint64_t Unnamed() const { return m_count > kNamedMost ? m_count - kNamedMost : 0; }

private:
    std::function<void(std::string_view)> m_report;
    CAttributeIdTable<std::uint8_t>
        m_known; // 1 for an attribute that is read (not vector<bool>: it gives no references)
    std::uint64_t m_count = 0;
};
