// Attribute names of the input to IDs, through the host's schema. The schema
// builds a string for every lookup; this table answers names it has seen
// without one, as every attribute of every line needs its ID. With a filter,
// names it does not keep take no ID and no place here: only their hashes are
// remembered, so that each is told to the filter once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "CFingerprintSet.h"
#include "CHashIndex.h"

class IQelSchemaAccessor2;

// Asked about each distinct attribute name the first time an input line holds it.
class INameFilter {
public:
    virtual ~INameFilter() = default;
    // Whether the name is read; one that is not is passed over wherever it stands.
    virtual bool Keeps(std::string_view name) = 0;
};

class CAttributeIdLookup {
public:
    // The ID Lookup gives a name the filter does not keep.
    static constexpr std::int32_t kPassedOver = -1;

    explicit CAttributeIdLookup(IQelSchemaAccessor2& schema, INameFilter* filter = nullptr);
    // A lookup for another thread that asks `known` in place of the schema and the filter:
    // a name `known` has not met yet fails as an invalid one does, so that the line is left
    // to `known`, in input order. `known` must not change while this one looks names up.
    explicit CAttributeIdLookup(const CAttributeIdLookup* known);

    // Lines of a recording mostly repeat the member order of earlier lines, so
    // the name that followed the previous one last time is tried before hashing.
    void BeginLine() { m_previous = kNone; }

    // The ID of a name (kPassedOver for one the filter does not keep); false for a name
    // that cannot be one (empty, or holding a NUL character).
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
    static constexpr std::uint32_t kPassedOverPosition = kNone - 1;

    struct CName {
        std::string m_strName;
        std::int32_t m_id;
        std::uint32_t m_next = kNone; // the name that followed this one last time
    };

    // Lookup of a name that did not follow the previous one last time.
    bool LookupUnexpected(std::string_view name, std::int32_t& id);
    // The position of a name in m_vecNames, adding it when new; kNone for an invalid name,
    // kPassedOverPosition for one the filter does not keep.
    std::uint32_t Find(std::string_view name);
    // Find of a name already met, changing nothing; kNone for any other.
    std::uint32_t FindMet(std::string_view name, std::uint64_t hash) const;
    // Keeps a name and its ID at the end of m_vecNames.
    std::uint32_t Add(std::string name, std::uint64_t hash, std::int32_t id);

    IQelSchemaAccessor2& m_schema;
    INameFilter* m_pFilter;
    const CAttributeIdLookup* m_pKnown = nullptr; // asked in place of the schema and filter, when given
    std::vector<CName> m_vecNames;                // in order of first sight; positions never change
    CHashIndex m_index;                           // over m_vecNames
    CFingerprintSet m_passedOver;                 // hashes of the names the filter did not keep
    std::uint32_t m_first = kNone;                // the name that began the last line
    std::uint32_t m_previous = kNone;             // the name before the current one in this line
};
