#include "CCarriedValues.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// Call-IDs are copied into blocks of this size; a longer one gets a block of its own.
constexpr std::size_t kCallIdBlockBytes = std::size_t{64} << 10;

void SortUnique(std::vector<std::int32_t>& ids)
{
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}

bool Holds(const std::vector<std::int32_t>& sorted, std::int32_t id)
{
    return std::binary_search(sorted.begin(), sorted.end(), id);
}

std::size_t KeptElements(const CDataState& state, std::int32_t id)
{
    return std::min(state.ElementCount(id), kMaxCarriedElements);
}

} // namespace

CCarriedValues::CCarriedValues(std::int32_t callIdAttribute, std::vector<std::int32_t> carriedIds,
                               std::vector<std::int32_t> propertyIds)
    : m_callIdAttribute(callIdAttribute), m_vecCarriedIds(std::move(carriedIds))
{
    SortUnique(m_vecCarriedIds);
    // Only a property that is also carried is kept, and then as a property.
    for (const std::int32_t id : propertyIds)
        if (Holds(m_vecCarriedIds, id))
            m_vecPropertyIds.push_back(id);
    SortUnique(m_vecPropertyIds);
    m_vecCarriedIds.erase(std::remove_if(m_vecCarriedIds.begin(), m_vecCarriedIds.end(),
                                         [this](std::int32_t id) { return Holds(m_vecPropertyIds, id); }),
                          m_vecCarriedIds.end());
}

CCarriedValues::~CCarriedValues() = default;

void CCarriedValues::Clear()
{
    m_selected = kNoDialogue;
    m_dialogues.clear();
    m_counts.clear();
    m_records.clear();
    m_properties.clear();
    m_index.Clear();
    m_vecCallIdBlocks.clear();
    m_pCallIdFree = nullptr;
    m_callIdBlockFree = 0;
}

void CCarriedValues::Keep(const CDataState& state, std::string_view callId, std::uint32_t selected)
{
    std::size_t total = 0;
    for (const std::int32_t id : m_vecCarriedIds)
        total += KeptElements(state, id);
    bool anyProperty = false;
    for (const std::int32_t id : m_vecPropertyIds) {
        const QelRetVal* record = state.Find(id, 0);
        anyProperty = anyProperty || (record != nullptr && record->IsPresent());
    }
    // Usually the dialogue selected for the message; a listener may have changed its Call-ID.
    std::uint32_t dialogue = selected;
    if (dialogue == kNoDialogue || m_dialogues[dialogue].m_callId != callId) {
        // A new dialogue that keeps nothing reads just like no dialogue at all.
        dialogue = DialogueOf(callId, total != 0 || anyProperty);
        if (dialogue == kNoDialogue)
            return;
    }
    // A property keeps its latest present value; a message without one leaves it as it was.
    for (std::size_t position = 0; position < m_vecPropertyIds.size(); ++position) {
        const QelRetVal* record = state.Find(m_vecPropertyIds[position], 0);
        if (record != nullptr && record->IsPresent())
            m_properties[dialogue * m_vecPropertyIds.size() + position] = *record;
    }
    CDialogue& kept = m_dialogues[dialogue];
    if (total > kept.m_room) {
        // The dialogue's records move to a larger run at the end; the old run lets go of its texts.
        for (std::uint32_t record = 0; record < kept.m_room; ++record)
            m_records[kept.m_first + record] = QelRetVal();
        kept.m_first = static_cast<std::uint32_t>(m_records.size());
        kept.m_room = static_cast<std::uint32_t>(std::max(total, m_vecCarriedIds.size()));
        m_records.resize(m_records.size() + kept.m_room);
    }
    std::uint32_t next = kept.m_first;
    for (std::size_t position = 0; position < m_vecCarriedIds.size(); ++position) {
        const std::int32_t id = m_vecCarriedIds[position];
        const auto count = static_cast<std::uint32_t>(KeptElements(state, id));
        m_counts[dialogue * m_vecCarriedIds.size() + position] = count;
        for (std::uint32_t index = 0; index < count; ++index)
            m_records[next++] = *state.Find(id, static_cast<std::int32_t>(index));
    }
}

const QelRetVal* CCarriedValues::FindCarried(std::int32_t attributeId, std::int32_t index) const
{
    if (m_selected == kNoDialogue || index < 0)
        return nullptr;
    const auto property = std::lower_bound(m_vecPropertyIds.begin(), m_vecPropertyIds.end(), attributeId);
    if (property != m_vecPropertyIds.end() && *property == attributeId) {
        if (index != 0)
            return nullptr;
        const QelRetVal& value = m_properties[m_selected * m_vecPropertyIds.size() +
                                              static_cast<std::size_t>(property - m_vecPropertyIds.begin())];
        return value.IsPresent() ? &value : nullptr;
    }
    const auto found = std::lower_bound(m_vecCarriedIds.begin(), m_vecCarriedIds.end(), attributeId);
    if (found == m_vecCarriedIds.end() || *found != attributeId)
        return nullptr;
    return FindMessageValue(static_cast<std::size_t>(found - m_vecCarriedIds.begin()), index);
}

const QelRetVal* CCarriedValues::FindMessageValue(std::size_t position, std::int32_t index) const
{
    // The dialogue's records hold each carried attribute's elements in turn.
    const std::size_t counts = m_selected * m_vecCarriedIds.size();
    std::uint32_t offset = 0;
    for (std::size_t before = 0; before < position; ++before)
        offset += m_counts[counts + before];
    if (static_cast<std::uint32_t>(index) >= m_counts[counts + position])
        return nullptr;
    return &m_records[m_dialogues[m_selected].m_first + offset + static_cast<std::uint32_t>(index)];
}

std::uint32_t CCarriedValues::DialogueOf(std::string_view callId, bool add)
{
    const std::uint64_t hash = CHashIndex::Hash(callId);
    const std::uint32_t found =
        m_index.Find(hash, [&](std::uint32_t dialogue) { return m_dialogues[dialogue].m_callId == callId; });
    if (found != kNoDialogue || !add)
        return found;
    const auto dialogue = static_cast<std::uint32_t>(m_dialogues.size());
    m_dialogues.push_back(CDialogue{KeepCallId(callId), 0, 0});
    m_counts.resize(m_counts.size() + m_vecCarriedIds.size());
    m_properties.resize(m_properties.size() + m_vecPropertyIds.size());
    m_index.Add(hash, dialogue);
    return dialogue;
}

std::string_view CCarriedValues::KeepCallId(std::string_view callId)
{
    if (callId.empty())
        return {};
    if (callId.size() > m_callIdBlockFree) {
        m_callIdBlockFree = std::max(kCallIdBlockBytes, callId.size());
        m_vecCallIdBlocks.emplace_back(new char[m_callIdBlockFree]);
        m_pCallIdFree = m_vecCallIdBlocks.back().get();
    }
    std::memcpy(m_pCallIdFree, callId.data(), callId.size());
    const std::string_view copy(m_pCallIdFree, callId.size());
    m_pCallIdFree += callId.size();
    m_callIdBlockFree -= callId.size();
    return copy;
}
