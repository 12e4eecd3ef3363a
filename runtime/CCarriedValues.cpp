#include "CCarriedValues.h"

#include <algorithm>
#include <utility>

CCarriedValues::CCarriedValues(std::int32_t callIdAttribute, std::vector<std::int32_t> carriedIds)
    : m_callIdAttribute(callIdAttribute), m_vecCarriedIds(std::move(carriedIds))
{
    std::sort(m_vecCarriedIds.begin(), m_vecCarriedIds.end());
    m_vecCarriedIds.erase(std::unique(m_vecCarriedIds.begin(), m_vecCarriedIds.end()), m_vecCarriedIds.end());
}

CCarriedValues::~CCarriedValues() = default;

void CCarriedValues::Clear()
{
    m_pSelected = nullptr;
    m_mapDialogues.clear();
}

bool CCarriedValues::CallIdOf(const CDataState& state, std::string_view& callId) const
{
    const QelRetVal* record = state.Find(m_callIdAttribute, 0);
    if (record == nullptr || !record->IsPresent() || record->typeCode != kQelTypeText)
        return false;
    // The characters as a listener's text conversion sees them.
    callId = static_cast<const char*>(*record);
    return true;
}

void CCarriedValues::SelectFor(const CDataState& state)
{
    m_pSelected = nullptr;
    std::string_view callId;
    if (m_vecCarriedIds.empty() || !CallIdOf(state, callId))
        return;
    m_strKey.assign(callId.data(), callId.size());
    const auto found = m_mapDialogues.find(m_strKey);
    if (found != m_mapDialogues.end())
        m_pSelected = &found->second;
}

void CCarriedValues::KeepFrom(const CDataState& state)
{
    CSnapshot* selected = m_pSelected;
    // Between messages nothing is carried.
    m_pSelected = nullptr;
    std::string_view callId;
    if (m_vecCarriedIds.empty() || !CallIdOf(state, callId))
        return;
    // Usually the dialogue selected for the message; a listener may have changed its Call-ID.
    if (selected == nullptr || callId != m_strKey) {
        m_strKey.assign(callId.data(), callId.size());
        selected = &m_mapDialogues[m_strKey];
    }
    CSnapshot& snapshot = *selected;
    snapshot.resize(m_vecCarriedIds.size());
    for (std::size_t position = 0; position < m_vecCarriedIds.size(); ++position) {
        const std::int32_t id = m_vecCarriedIds[position];
        std::vector<QelRetVal>& elements = snapshot[position];
        elements.resize(state.ElementCount(id));
        for (std::size_t index = 0; index < elements.size(); ++index) {
            const QelRetVal* record = state.Find(id, static_cast<std::int32_t>(index));
            elements[index] = record != nullptr ? *record : QelRetVal();
        }
    }
}

const QelRetVal* CCarriedValues::FindCarried(std::int32_t attributeId, std::int32_t index) const
{
    if (m_pSelected == nullptr || index < 0)
        return nullptr;
    const auto found = std::lower_bound(m_vecCarriedIds.begin(), m_vecCarriedIds.end(), attributeId);
    if (found == m_vecCarriedIds.end() || *found != attributeId)
        return nullptr;
    const std::vector<QelRetVal>& elements = (*m_pSelected)[static_cast<std::size_t>(found - m_vecCarriedIds.begin())];
    const auto position = static_cast<std::size_t>(index);
    return position < elements.size() ? &elements[position] : nullptr;
}
