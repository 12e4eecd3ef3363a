/*
 * Finds attribute IDs through a hash table whose slots hold positions in m_vecNames. A name not
 * seen before goes to the schema once and is kept with its hash and ID. LookupUnexpected also
 * links each name it finds to the one found before it, beginning at m_first.
 */
#include "CAttributeIds.h"

#include <cstring>

#include "IQelSchemaAccessor2.h"

namespace {

// Must be a power of two, since slots are picked with size - 1 as a bit mask.
constexpr std::size_t kInitialSlots = 256;
constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ULL;

std::uint64_t Load(const char* bytes, std::size_t count)
{
    // count may be 0 to 8; bytes not copied stay zero.
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, count);
    return word;
}

} // namespace

CAttributeIds::CAttributeIds(IQelSchemaAccessor2& schema) : m_schema(schema), m_vecSlots(kInitialSlots, kNone) {}

std::uint64_t CAttributeIds::Hash(std::string_view name)
{
    std::uint64_t hash = name.size() * kMultiplier;
    std::size_t position = 0;
    for (; position + sizeof hash <= name.size(); position += sizeof hash)
        hash = ((hash ^ Load(name.data() + position, sizeof hash)) * kMultiplier) ^ (hash >> 29);
    // Takes the remaining 0 to 7 bytes: a name of 20 characters has two words in the loop and 4
    // bytes here.
    hash = ((hash ^ Load(name.data() + position, name.size() - position)) * kMultiplier);
    return hash ^ (hash >> 32);
}

bool CAttributeIds::LookupUnexpected(std::string_view name, std::int32_t& id)
{
    const std::uint32_t position = Find(name);
    if (position == kNone)
        return false;
    // Find may have moved the names, so the link is looked up afresh.
    (m_previous == kNone ? m_first : m_vecNames[m_previous].m_next) = position;
    m_previous = position;
    id = m_vecNames[position].m_id;
    return true;
}

std::uint32_t CAttributeIds::Find(std::string_view name)
{
    const std::uint64_t hash = Hash(name);
    const std::size_t mask = m_vecSlots.size() - 1;
    // Ends because at least half of the slots are always free.
    for (std::size_t slot = hash & mask; m_vecSlots[slot] != kNone; slot = (slot + 1) & mask) {
        const CName& known = m_vecNames[m_vecSlots[slot]];
        if (known.m_hash == hash && known.m_strName == name)
            return m_vecSlots[slot];
    }
    // Only valid names are kept, so they are checked only when first seen.
    if (name.empty() || name.find('\0') != std::string_view::npos)
        return kNone;
    std::string text(name);
    const std::int32_t id = m_schema.GetAttributeId(text.c_str());
    const auto position = static_cast<std::uint32_t>(m_vecNames.size());
    m_vecNames.push_back(CName{hash, std::move(text), id});
    // With 256 slots, the 129th name doubles the table. Grow places the new name along with the
    // others, so Place is needed only when the table stays as it is.
    if (m_vecNames.size() * 2 > m_vecSlots.size())
        Grow();
    else
        Place(position);
    return position;
}

void CAttributeIds::Place(std::uint32_t position)
{
    const std::size_t mask = m_vecSlots.size() - 1;
    std::size_t slot = m_vecNames[position].m_hash & mask;
    while (m_vecSlots[slot] != kNone)
        slot = (slot + 1) & mask;
    m_vecSlots[slot] = position;
}

void CAttributeIds::Grow()
{
    m_vecSlots.assign(m_vecSlots.size() * 2, kNone);
    for (std::uint32_t position = 0; position < m_vecNames.size(); ++position)
        Place(position);
}
