// Attribute names of the input to IDs, through the host's schema. The schema
// builds a string for every lookup; this table answers names it has seen
// without one, as every attribute of every line needs its ID.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "CHashIndex.h"

class IQelSchemaAccessor2;

// Told of each distinct attribute name the first time an input line holds it.
class INewNameWatcher {
public:
    virtual ~INewNameWatcher() = default;
    virtual void OnNewName(std::string_view name, std::int32_t id) = 0;
};

class CAttributeIdLookup {
public:
    explicit CAttributeIdLookup(IQelSchemaAccessor2& schema, INewNameWatcher* watcher = nullptr);

    // Lines of a recording mostly repeat the member order of earlier lines, so
    // the name that followed the previous one last time is tried before hashing.
    void BeginLine() { m_previous = kNone; }

    // The ID of a name; false for a name that cannot be one (empty, or holding a NUL character).
    bool Lookup(std::string_view name, std::int32_t& id)
    {
        const std::uint32_t expected = m_previous == kNone ? m_first : m_vecNames[m_previous].m_next;
        if (expected == kNone || m_vecNames[expected].m_strName != name)
            return LookupUnexpected(name, id);
        m_previous = expected;
        id = m_vecNames[expected].m_id;
        return true;
    }

private:
    static constexpr std::uint32_t kNone = CHashIndex::kNone;

    struct CName {
        std::string m_strName;
        std::int32_t m_id;
        std::uint32_t m_next = kNone; // the name that followed this one last time
    };

    // Lookup of a name that did not follow the previous one last time.
    bool LookupUnexpected(std::string_view name, std::int32_t& id);
    // The position of a name in m_vecNames, adding it when new; kNone for an invalid name.
    std::uint32_t Find(std::string_view name);

    IQelSchemaAccessor2& m_schema;
    INewNameWatcher* m_pWatcher;
    std::vector<CName> m_vecNames;    // in order of first sight; positions never change
    CHashIndex m_index;               // over m_vecNames
    std::uint32_t m_first = kNone;    // the name that began the last line
    std::uint32_t m_previous = kNone; // the name before the current one in this line
};
