#include "CAttributeIds.h"

#include <cstring>

#include "IQelSchemaAccessor2.h"

namespace
{

constexpr std::size_t kInitialSlots = 256;
constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ULL;

std::uint64_t Load(const char* bytes, std::size_t count)
{
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, count);
    return word;
}

} // namespace

CAttributeIds::CAttributeIds(IQelSchemaAccessor2& schema) : m_schema(schema), m_vecEntries(kInitialSlots) {}

std::uint64_t CAttributeIds::Hash(std::string_view name)
{
    std::uint64_t hash = name.size() * kMultiplier;
    std::size_t position = 0;
    for (; position + sizeof hash <= name.size(); position += sizeof hash)
        hash = ((hash ^ Load(name.data() + position, sizeof hash)) * kMultiplier) ^ (hash >> 29);
    hash = ((hash ^ Load(name.data() + position, name.size() - position)) * kMultiplier);
    return hash ^ (hash >> 32);
}

bool CAttributeIds::Lookup(std::string_view name, std::int32_t& id)
{
    const std::uint64_t hash = Hash(name);
    const std::size_t mask = m_vecEntries.size() - 1;
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        CEntry& entry = m_vecEntries[slot];
        if (entry.m_strName.empty()) {
            // Only valid names are kept, so they are checked only when first seen.
            if (name.empty() || name.find('\0') != std::string_view::npos)
                return false;
            entry.m_hash = hash;
            entry.m_strName.assign(name.data(), name.size());
            entry.m_id = m_schema.GetAttributeId(entry.m_strName.c_str());
            id = entry.m_id;
            if (++m_count * 2 > m_vecEntries.size())
                Grow();
            return true;
        }
        if (entry.m_hash == hash && entry.m_strName == name) {
            id = entry.m_id;
            return true;
        }
    }
}

void CAttributeIds::Grow()
{
    std::vector<CEntry> old(m_vecEntries.size() * 2);
    old.swap(m_vecEntries);
    const std::size_t mask = m_vecEntries.size() - 1;
    for (CEntry& entry : old) {
        if (entry.m_strName.empty())
            continue;
        std::size_t slot = entry.m_hash & mask;
        while (!m_vecEntries[slot].m_strName.empty())
            slot = (slot + 1) & mask;
        m_vecEntries[slot] = std::move(entry);
    }
}
