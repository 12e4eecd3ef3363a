/*
 * Keep appends a state's attributes and their elements to two lists, and Give refills a state from
 * the place Keep returned; since the elements are moved out, a place can be given only once.
 */
#include "run/CFlatValues.h"

#include <utility>

#include "CDataState.h"

CFlatValues::CPlace CFlatValues::Keep(CDataState& state)
{
    const CPlace place{m_vecAttributes.size(), state.PresentIds().size()};
    for (const std::int32_t id : state.PresentIds()) {
        std::size_t count = 0;
        QelRetVal* const elements = state.Elements(id, count);
        // With empty lists, attributes of 2 and 1 elements get first records 0 and 2.
        m_vecAttributes.push_back(CAttribute{id, count, m_vecRecords.size()});
        for (std::size_t element = 0; element < count; ++element)
            m_vecRecords.push_back(std::move(elements[element]));
    }
    return place;
}

void CFlatValues::Give(const CPlace& place, CDataState& state)
{
    state.Clear();
    for (std::size_t attribute = 0; attribute < place.m_attributes; ++attribute) {
        const CAttribute& kept = m_vecAttributes[place.m_firstAttribute + attribute];
        QelRetVal* const elements = state.PutElements(kept.m_id, kept.m_count);
        for (std::size_t element = 0; element < kept.m_count; ++element)
            elements[element] = std::move(m_vecRecords[kept.m_firstRecord + element]);
    }
}
