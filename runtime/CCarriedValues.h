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
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "CDataState.h"

class QEL_HOST_API CCarriedValues final : public IQelCarriedValues {
public:
    // `carriedIds`: the attributes a later GetValue2 may ask for; nothing else is kept.
    CCarriedValues(std::int32_t callIdAttribute, std::vector<std::int32_t> carriedIds);
    ~CCarriedValues();
    CCarriedValues(const CCarriedValues&) = delete;
    CCarriedValues& operator=(const CCarriedValues&) = delete;

    // Forgets every dialogue.
    void Clear();
    // Chooses the dialogue of the message about to be handled; none when its Call-ID does not qualify.
    void SelectFor(const CDataState& state);
    // Keeps the carried attributes of the handled message under its Call-ID; until the
    // next SelectFor nothing is carried.
    void KeepFrom(const CDataState& state);

    // IQelCarriedValues: the record from the selected dialogue's latest message, or null.
    const QelRetVal* FindCarried(std::int32_t attributeId, std::int32_t index) const override;

private:
    // Per carried attribute, in the order of m_vecCarriedIds, the elements it held.
    using CSnapshot = std::vector<std::vector<QelRetVal>>;

    // The message's Call-ID characters; false when the message has no qualifying Call-ID.
    bool CallIdOf(const CDataState& state, std::string_view& callId) const;

    std::int32_t m_callIdAttribute;
    std::vector<std::int32_t> m_vecCarriedIds;
    std::unordered_map<std::string, CSnapshot> m_mapDialogues;
    CSnapshot* m_pSelected = nullptr;
    std::string m_strKey; // the selected dialogue's Call-ID, reused so a lookup allocates nothing once warm
};
