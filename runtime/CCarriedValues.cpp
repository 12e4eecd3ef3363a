/*
 * Remembers values per Call-ID so that a later message of the same dialogue can read them. Select
 * picks the dialogue, FindCarried reads from it, and Keep stores what a message holds: the carried
 * attributes are replaced as a whole, while a property stays until a newer present value comes.
 * Dialogues live in two generations, and ageing discards the older one whole instead of tracking
 * each dialogue's age. A selection is an index into one generation, so Age and Clear drop it, and
 * a pointer from FindCarried must not outlast them or the next Keep.
 */
#include "CCarriedValues.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// Call-IDs are copied into blocks of this size; a longer one gets a block of its own.
constexpr std::size_t kCallIdBlockBytes = std::size_t{64} << 10;

// Both ID lists are searched by bisection and their positions index the stored rows, so they must
// be sorted and free of duplicates.
void SortUnique(std::vector<std::int32_t>& ids)
{
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}

bool Holds(const std::vector<std::int32_t>& sorted, std::int32_t id)
{
    return std::binary_search(sorted.begin(), sorted.end(), id);
}

// Keep sizes a dialogue's run and fills it through this same cap, so the two always agree.
std::size_t KeptElements(const CDataState& state, std::int32_t id)
{
    return std::min(state.ElementCount(id), kMaxCarriedElements);
}

} // namespace

CCarriedValues::CCarriedValues(std::int32_t callIdAttribute, std::vector<std::int32_t> carriedIds,
                               const std::vector<std::int32_t>& propertyIds, std::size_t maxDialogues)
    : m_callIdAttribute(callIdAttribute), m_vecCarriedIds(std::move(carriedIds)),
      m_maxPerGeneration(std::max<std::size_t>(maxDialogues / 2, 1)), m_pCurrent(std::make_unique<CGeneration>()),
      m_pOlder(std::make_unique<CGeneration>())
{
    // Sorted before the loop below, because Holds bisects this list.
    SortUnique(m_vecCarriedIds);
    // Only a property that is also carried is kept, and then as a property.
    for (const std::int32_t id : propertyIds)
        if (Holds(m_vecCarriedIds, id))
            m_vecPropertyIds.push_back(id);
    SortUnique(m_vecPropertyIds);
    // An ID ends up in one list only, so Keep stores it once and FindCarried can settle a property
    // without looking further.
    m_vecCarriedIds.erase(std::remove_if(m_vecCarriedIds.begin(), m_vecCarriedIds.end(),
                                         [this](std::int32_t id) { return Holds(m_vecPropertyIds, id); }),
                          m_vecCarriedIds.end());
}

CCarriedValues::~CCarriedValues() = default;

// The count of forgotten dialogues is left as it is; the next SetTime starts a new period.
void CCarriedValues::Clear()
{
    m_selected = kNoDialogue;
    m_pSelectedIn = nullptr;
    m_pCurrent->Clear();
    m_pOlder->Clear();
    m_generationStart.reset();
}

// The dialogues' Call-IDs are views into the blocks, so both have to go together.
void CCarriedValues::CGeneration::Clear()
{
    m_dialogues.clear();
    m_counts.clear();
    m_records.clear();
    m_properties.clear();
    m_index.Clear();
    m_vecCallIdBlocks.clear();
    m_pCallIdFree = nullptr;
    m_callIdBlockFree = 0;
    m_moved = 0;
}

// Judged by time alone, a dialogue outlives its last Keep by at least one idle period: with 2100
// s, one kept at 2000 s turns older at 2100 s and is dropped at 4200 s. A time that runs backwards
// ages nothing.
void CCarriedValues::SetTime(std::int64_t microseconds, std::int64_t idleMicroseconds)
{
    if (!m_generationStart)
        m_generationStart = microseconds;
    else if (microseconds - *m_generationStart >= idleMicroseconds) {
        Age();
        m_generationStart = microseconds;
    }
}

void CCarriedValues::Age()
{
    // A dialogue taken on into the current generation lives on there, so it does not count as
    // forgotten.
    m_forgotten += m_pOlder->m_dialogues.size() - m_pOlder->m_moved;
    // The older generation's storage is reused for the new one.
    std::swap(m_pOlder, m_pCurrent);
    m_pCurrent->Clear();
    m_selected = kNoDialogue;
    m_pSelectedIn = nullptr;
}

// The current generation is asked first, as its values are the newer ones where both know the
// Call-ID. After a miss in both, kNoDialogue makes FindCarried return null.
void CCarriedValues::Select(std::string_view callId)
{
    m_selected = DialogueOf(*m_pCurrent, callId, false);
    m_pSelectedIn = m_pCurrent.get();
    if (m_selected != kNoDialogue)
        return;
    m_selected = DialogueOf(*m_pOlder, callId, false);
    m_pSelectedIn = m_pOlder.get();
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
    // Usually the dialogue selected for the message (a listener may have changed its Call-ID); one
    // selected in the older generation is taken on into the current one, with its properties.
    const bool inOlder = selected != kNoDialogue && m_pSelectedIn == m_pOlder.get();
    // An index means nothing outside its generation: one from the older can only be a source to
    // move from, one from the current can be written to directly.
    std::uint32_t moved = inOlder && m_pOlder->m_dialogues[selected].m_callId == callId ? selected : kNoDialogue;
    std::uint32_t dialogue = inOlder ? kNoDialogue : selected;
    if (dialogue != kNoDialogue && m_pCurrent->m_dialogues[dialogue].m_callId != callId)
        dialogue = kNoDialogue;
    if (dialogue == kNoDialogue)
        dialogue = DialogueOf(*m_pCurrent, callId, false);
    // A dialogue found in the older generation gets an entry even when this message holds nothing
    // to keep, since its properties would otherwise vanish at the next ageing.
    if (dialogue == kNoDialogue) {
        // A new dialogue that keeps nothing reads just like no dialogue at all.
        if (total == 0 && !anyProperty && (moved == kNoDialogue || m_vecPropertyIds.empty()))
            return;
        // With 50000 dialogues allowed in all, each generation takes 25000, and the next one
        // forces an ageing whatever the time. That clears the generation `moved` pointed into.
        if (m_pCurrent->m_dialogues.size() >= m_maxPerGeneration) {
            Age(); // the dialogue's older values, if any, go with their generation
            moved = kNoDialogue;
        }
        dialogue = DialogueOf(*m_pCurrent, callId, true);
    }
    // Bound only now, because Age swaps the generations.
    CGeneration& kept = *m_pCurrent;
    const std::size_t properties = m_vecPropertyIds.size();
    // The old properties are copied before the message's own, so that a present value in the
    // message wins.
    if (moved != kNoDialogue) {
        m_pOlder->m_dialogues[moved].m_bMoved = true;
        ++m_pOlder->m_moved;
        for (std::size_t position = 0; position < properties; ++position)
            kept.m_properties[dialogue * properties + position] = m_pOlder->m_properties[moved * properties + position];
    }
    // A property keeps its latest present value; a message without one leaves it as it was.
    for (std::size_t position = 0; position < properties; ++position) {
        const QelRetVal* record = state.Find(m_vecPropertyIds[position], 0);
        if (record != nullptr && record->IsPresent())
            kept.m_properties[dialogue * properties + position] = *record;
    }
    CDialogue& entry = kept.m_dialogues[dialogue];
    // With 5 carried IDs, a first message of 3 elements gets room for 5; a later one of 7 moves to
    // a new run of 7. The old run is not reused until its generation is cleared.
    if (total > entry.m_room) {
        // The dialogue's records move to a larger run at the end; the old run lets go of its texts.
        for (std::uint32_t record = 0; record < entry.m_room; ++record)
            kept.m_records[entry.m_first + record] = QelRetVal();
        entry.m_first = static_cast<std::uint32_t>(kept.m_records.size());
        entry.m_room = static_cast<std::uint32_t>(std::max(total, m_vecCarriedIds.size()));
        kept.m_records.resize(kept.m_records.size() + entry.m_room);
    }
    // Elements are packed without gaps in the order of m_vecCarriedIds, which FindMessageValue
    // relies on. After a shorter message, leftover records stay in the run, but the counts keep
    // them out of reach.
    std::uint32_t next = entry.m_first;
    for (std::size_t position = 0; position < m_vecCarriedIds.size(); ++position) {
        const std::int32_t id = m_vecCarriedIds[position];
        const auto count = static_cast<std::uint32_t>(KeptElements(state, id));
        kept.m_counts[dialogue * m_vecCarriedIds.size() + position] = count;
        for (std::uint32_t index = 0; index < count; ++index)
            kept.m_records[next++] = *state.Find(id, static_cast<std::int32_t>(index));
    }
}

const QelRetVal* CCarriedValues::FindCarried(std::int32_t attributeId, std::int32_t index) const
{
    if (m_selected == kNoDialogue || m_pSelectedIn == nullptr || index < 0)
        return nullptr;
    const CGeneration& generation = *m_pSelectedIn;
    // A property has a single value, so only index 0 can find one.
    const auto property = std::lower_bound(m_vecPropertyIds.begin(), m_vecPropertyIds.end(), attributeId);
    if (property != m_vecPropertyIds.end() && *property == attributeId) {
        if (index != 0)
            return nullptr;
        const QelRetVal& value = generation.m_properties[m_selected * m_vecPropertyIds.size() +
                                                         static_cast<std::size_t>(property - m_vecPropertyIds.begin())];
        return value.IsPresent() ? &value : nullptr;
    }
    const auto found = std::lower_bound(m_vecCarriedIds.begin(), m_vecCarriedIds.end(), attributeId);
    if (found == m_vecCarriedIds.end() || *found != attributeId)
        return nullptr;
    return FindMessageValue(static_cast<std::size_t>(found - m_vecCarriedIds.begin()), index);
}

// Needs a selected dialogue and an index of at least 0, both checked by FindCarried. With counts
// 2, 0, 3, element 1 of position 2 has offset 2 and so is record m_first + 3.
const QelRetVal* CCarriedValues::FindMessageValue(std::size_t position, std::int32_t index) const
{
    const CGeneration& generation = *m_pSelectedIn;
    // The dialogue's records hold each carried attribute's elements in turn.
    const std::size_t counts = m_selected * m_vecCarriedIds.size();
    std::uint32_t offset = 0;
    for (std::size_t before = 0; before < position; ++before)
        offset += generation.m_counts[counts + before];
    if (static_cast<std::uint32_t>(index) >= generation.m_counts[counts + position])
        return nullptr;
    return &generation
                .m_records[generation.m_dialogues[m_selected].m_first + offset + static_cast<std::uint32_t>(index)];
}

// Finds a Call-ID's dialogue, comparing the text itself since hashes may collide. A new one gets a
// row in m_counts and in m_properties, which keeps dialogue times row length valid as an index,
// and no room for records until Keep needs it.
std::uint32_t CCarriedValues::DialogueOf(CGeneration& generation, std::string_view callId, bool add)
{
    const std::uint64_t hash = CHashIndex::Hash(callId);
    const std::uint32_t found = generation.m_index.Find(
        hash, [&](std::uint32_t dialogue) { return generation.m_dialogues[dialogue].m_callId == callId; });
    if (found != kNoDialogue || !add)
        return found;
    const auto dialogue = static_cast<std::uint32_t>(generation.m_dialogues.size());
    generation.m_dialogues.push_back(CDialogue{KeepCallId(generation, callId), 0, 0, false});
    generation.m_counts.resize(generation.m_counts.size() + m_vecCarriedIds.size());
    generation.m_properties.resize(generation.m_properties.size() + m_vecPropertyIds.size());
    generation.m_index.Add(hash, dialogue);
    return dialogue;
}

// Blocks are never resized, so the views handed out stay valid until the generation is cleared. A
// Call-ID that does not fit the space left starts a new block, and the rest of the old one stays
// unused.
std::string_view CCarriedValues::KeepCallId(CGeneration& generation, std::string_view callId)
{
    if (callId.empty())
        return {};
    if (callId.size() > generation.m_callIdBlockFree) {
        generation.m_callIdBlockFree = std::max(kCallIdBlockBytes, callId.size());
        generation.m_vecCallIdBlocks.emplace_back(new char[generation.m_callIdBlockFree]);
        generation.m_pCallIdFree = generation.m_vecCallIdBlocks.back().get();
    }
    std::memcpy(generation.m_pCallIdFree, callId.data(), callId.size());
    const std::string_view copy(generation.m_pCallIdFree, callId.size());
    generation.m_pCallIdFree += callId.size();
    generation.m_callIdBlockFree -= callId.size();
    return copy;
}
