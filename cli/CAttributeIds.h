// Attribute names of the input to IDs, through the host's schema. The schema
// builds a string for every lookup; this table answers names it has seen
// without one, as every attribute of every line needs its ID.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class IQelSchemaAccessor2;

class CAttributeIds
{
public:
    explicit CAttributeIds(IQelSchemaAccessor2& schema);

    // The ID of a name; false for a name that cannot be one (empty, or holding a NUL character).
    bool Lookup(std::string_view name, std::int32_t& id);

private:
    struct CEntry {
        std::uint64_t m_hash = 0;
        std::string m_strName; // empty: a free slot
        std::int32_t m_id = 0;
    };

    static std::uint64_t Hash(std::string_view name);
    // Doubles the table once it is half full, so probe runs stay short.
    void Grow();

    IQelSchemaAccessor2& m_schema;
    std::vector<CEntry> m_vecEntries; // open addressing; the size is a power of two
    std::size_t m_count = 0;
};
