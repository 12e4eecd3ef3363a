// Values the host carries from one message to later messages of the same SIP
// dialogue, so that a listener's GetValue2 can see what an earlier message of
// that dialogue held.
//
// A dialogue is keyed by the characters of its Call-ID attribute, and only a
// present text record counts: a message whose Call-ID is absent, not a text
// or marked absent neither uses nor leaves carried values. For each dialogue
// the carried attributes are kept as they stood at the end of its latest
// message, whether the record came from the input or from a listener's write;
// an attribute that message did not hold reads as absent, not as an older value.
// A property of the whole dialogue (its session ID, kDialoguePropertyNames) is
// different: it reads as the latest present value any earlier message of the
// dialogue held, so that a response without it still finds it.
//
// An array attribute is kept as at most kMaxCarriedElements elements, the first
// ones; GetValue2 reads the elements beyond as absent.
//
// Storage is bounded: dialogues are kept in two generations. New and active
// dialogues go into the current one; when it holds kMaxCarriedDialogues / 2, or
// `idle` microseconds of capture time have passed since it began, the older
// generation is forgotten (its dialogues counted in Forgotten()) and the current
// one takes its place. A dialogue thus lives at least one generation past its
// latest message: one idle longer than twice the idle time, or pushed out by
// many newer ones, reads as new. Each generation is packed into a few large
// blocks, not a handful of allocations per dialogue.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "CDataState.h"
#include "CHashIndex.h"

// The attributes that are properties of a whole dialogue, by their schema names.
constexpr const char* kDialoguePropertyNames[] = {"ATTR_ID_SIP_SESSION_ID"};
// Elements kept of one carried array attribute.
constexpr std::size_t kMaxCarriedElements = 64;
// Dialogues kept at most, over both generations.
constexpr std::size_t kMaxCarriedDialogues = 200000;

class QEL_HOST_API CCarriedValues final : public IQelCarriedValues {
public:
    // `carriedIds`: the attributes a later GetValue2 may ask for; nothing else is kept.
    // `propertyIds`: those of them that are the dialogue's properties (element 0 only).
    CCarriedValues(std::int32_t callIdAttribute, std::vector<std::int32_t> carriedIds,
                   const std::vector<std::int32_t>& propertyIds = {}, std::size_t maxDialogues = kMaxCarriedDialogues);
    ~CCarriedValues();
    CCarriedValues(const CCarriedValues&) = delete;
    CCarriedValues& operator=(const CCarriedValues&) = delete;

    // Forgets every dialogue.
    void Clear();
    // The capture time of the message about to be handled, for ageing; a message without one does not age.
    void SetTime(std::int64_t microseconds, std::int64_t idleMicroseconds);
    // Dialogues forgotten with their generation, before the analysis ended.
    std::uint64_t Forgotten() const { return m_forgotten; }
    // Inline, so that a message without a Call-ID costs next to nothing.

    // Chooses the dialogue of the message about to be handled; none when its Call-ID does not qualify.
    void SelectFor(const CDataState& state)
    {
        m_selected = kNoDialogue;
        std::string_view callId;
        if (CallIdOf(state, callId))
            Select(callId);
    }
    // Keeps the carried attributes of the handled message under its Call-ID; until the
    // next SelectFor nothing is carried.
    void KeepFrom(const CDataState& state)
    {
        const std::uint32_t selected = m_selected;
        m_selected = kNoDialogue;
        std::string_view callId;
        if (CallIdOf(state, callId))
            Keep(state, callId, selected);
    }

    // IQelCarriedValues: the record from the selected dialogue's latest message, or null.
    const QelRetVal* FindCarried(std::int32_t attributeId, std::int32_t index) const override;

private:
    static constexpr std::uint32_t kNoDialogue = CHashIndex::kNone;

    struct CDialogue {
        std::string_view m_callId; // in its generation's Call-ID blocks
        std::uint32_t m_first;     // its records start here in m_records
        std::uint32_t m_room;      // and may take this many
        bool m_bMoved;             // taken on into the newer generation
    };

    // One generation of dialogues. Deques grow without moving what they hold, so the
    // peak stays near what is kept.
    struct CGeneration {
        std::deque<CDialogue> m_dialogues;
        std::deque<std::uint32_t> m_counts; // per dialogue, the element count of each carried attribute
        std::deque<QelRetVal> m_records;    // per dialogue, a run of those elements in carried-ID order
        std::deque<QelRetVal> m_properties; // per dialogue, the latest present value of each property
        CHashIndex m_index;                 // over m_dialogues, by Call-ID
        std::vector<std::unique_ptr<char[]>> m_vecCallIdBlocks;
        char* m_pCallIdFree = nullptr;     // in the last block
        std::size_t m_callIdBlockFree = 0; // bytes from there
        std::uint64_t m_moved = 0;         // dialogues taken on into the newer generation

        // Forgets every dialogue; the hash table keeps its size.
        void Clear();
    };

    // The message's Call-ID characters; false when nothing is carried or the message has no qualifying Call-ID.
    bool CallIdOf(const CDataState& state, std::string_view& callId) const
    {
        if (m_vecCarriedIds.empty() && m_vecPropertyIds.empty())
            return false;
        const QelRetVal* record = state.Find(m_callIdAttribute, 0);
        if (record == nullptr || !record->IsPresent() || record->typeCode != kQelTypeText)
            return false;
        // The characters as a listener's text conversion sees them.
        callId = static_cast<const char*>(*record);
        return true;
    }
    // SelectFor for a message with a Call-ID: its dialogue in the current generation, else in the older one.
    void Select(std::string_view callId);
    // KeepFrom for a message with a Call-ID; `selected` is the dialogue chosen for it.
    void Keep(const CDataState& state, std::string_view callId, std::uint32_t selected);
    // The dialogue of a Call-ID in a generation, made when `add` is set; else kNoDialogue for a new one.
    std::uint32_t DialogueOf(CGeneration& generation, std::string_view callId, bool add);
    // A copy of the Call-ID that stays where it is.
    static std::string_view KeepCallId(CGeneration& generation, std::string_view callId);
    // The older generation is forgotten and the current one takes its place.
    void Age();

    // Element `index` of the carried attribute at `position`, for the selected dialogue; null for none.
    const QelRetVal* FindMessageValue(std::size_t position, std::int32_t index) const;

    std::int32_t m_callIdAttribute;
    std::vector<std::int32_t> m_vecCarriedIds;  // sorted; the dialogue properties are not among them
    std::vector<std::int32_t> m_vecPropertyIds; // sorted
    std::size_t m_maxPerGeneration;
    std::unique_ptr<CGeneration> m_pCurrent;
    std::unique_ptr<CGeneration> m_pOlder;
    std::optional<std::int64_t> m_generationStart; // capture time the current generation began at
    std::uint64_t m_forgotten = 0;
    const CGeneration* m_pSelectedIn = nullptr; // the generation of the selected dialogue
    std::uint32_t m_selected = kNoDialogue;
};
