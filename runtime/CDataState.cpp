#include "CDataState.h"

#include <algorithm>
#include <utility>

#include "QelRetValAccess.h"

namespace {

// IDs below this live in the dense table; the schema hands out small IDs.
constexpr std::int32_t kDenseIdLimit = 4096;

bool IsWritableIndex(std::int32_t index) { return index >= 0 && index <= kQelMaxElementIndex; }

} // namespace

CDataState::CDataState() = default;
CDataState::~CDataState() = default;

void CDataState::Clear()
{
    ++m_generation;
    m_vecPresentIds.clear();
    m_vecWriteLog.clear();
}

CDataState::CSlot* CDataState::SlotForWrite(std::int32_t attributeId)
{
    CSlot* slot;
    if (attributeId >= 0 && attributeId < kDenseIdLimit) {
        const auto position = static_cast<std::size_t>(attributeId);
        if (position >= m_vecSlots.size())
            m_vecSlots.resize(position + 1);
        slot = &m_vecSlots[position];
    } else {
        slot = &m_mapSparseSlots[attributeId];
    }
    if (slot->m_generation != m_generation) {
        slot->m_generation = m_generation;
        slot->m_size = 0;
        m_vecPresentIds.push_back(attributeId);
    }
    return slot;
}

const CDataState::CSlot* CDataState::SlotForRead(std::int32_t attributeId) const
{
    const CSlot* slot = nullptr;
    if (attributeId >= 0 && attributeId < kDenseIdLimit) {
        const auto position = static_cast<std::size_t>(attributeId);
        if (position < m_vecSlots.size())
            slot = &m_vecSlots[position];
    } else {
        const auto found = m_mapSparseSlots.find(attributeId);
        if (found != m_mapSparseSlots.end())
            slot = &found->second;
    }
    return slot != nullptr && slot->m_generation == m_generation ? slot : nullptr;
}

QelRetVal* CDataState::ElementForWrite(std::int32_t attributeId, std::int32_t index)
{
    if (!IsWritableIndex(index))
        return nullptr;
    CSlot* slot = SlotForWrite(attributeId);
    const auto position = static_cast<std::size_t>(index);
    if (position >= slot->m_vecElements.size())
        slot->m_vecElements.resize(position + 1);
    // Elements between the old end and the new one are absent in this message.
    for (std::size_t gap = slot->m_size; gap < position; ++gap)
        slot->m_vecElements[gap] = QelRetVal();
    if (position >= slot->m_size)
        slot->m_size = position + 1;
    return &slot->m_vecElements[position];
}

bool CDataState::Put(std::int32_t attributeId, std::int32_t index, const QelRetVal& record)
{
    QelRetVal* element = ElementForWrite(attributeId, index);
    if (element == nullptr)
        return false;
    *element = record;
    return true;
}

bool CDataState::Put(std::int32_t attributeId, std::int32_t index, QelRetVal&& record)
{
    QelRetVal* element = ElementForWrite(attributeId, index);
    if (element == nullptr)
        return false;
    *element = std::move(record);
    return true;
}

void CDataState::Write(std::int32_t attributeId, std::int32_t index, std::uint32_t typeCode, std::uint64_t bits)
{
    QelRetVal* element = ElementForWrite(attributeId, index);
    if (element == nullptr)
        return;
    *element = QelRetValAccess::MakeNumeric(typeCode, bits);
    m_vecWriteLog.push_back(CWriteLogEntry{attributeId, index, *element});
}

void CDataState::SetValueI16(std::int32_t attributeId, std::int16_t value, std::int32_t index, std::int32_t,
                             std::int32_t)
{
    Write(attributeId, index, kQelTypeInt16, static_cast<std::uint16_t>(value));
}

void CDataState::SetValueU8(std::int32_t attributeId, std::uint8_t value, std::int32_t index, std::int32_t,
                            std::int32_t)
{
    Write(attributeId, index, kQelTypeUInt8, value);
}

void CDataState::SetValueU16(std::int32_t attributeId, std::uint16_t value, std::int32_t index, std::int32_t,
                             std::int32_t)
{
    Write(attributeId, index, kQelTypeUInt16, value);
}

void CDataState::SetValueI64(std::int32_t attributeId, std::int64_t value, std::int32_t index, std::int32_t,
                             std::int32_t)
{
    Write(attributeId, index, kQelTypeInt64, static_cast<std::uint64_t>(value));
}

const QelRetVal* CDataState::Find(std::int32_t attributeId, std::int32_t index) const
{
    const CSlot* slot = SlotForRead(attributeId);
    if (slot == nullptr || index < 0 || static_cast<std::size_t>(index) >= slot->m_size)
        return nullptr;
    return &slot->m_vecElements[static_cast<std::size_t>(index)];
}

std::size_t CDataState::ElementCount(std::int32_t attributeId) const
{
    const CSlot* slot = SlotForRead(attributeId);
    return slot == nullptr ? 0 : slot->m_size;
}

QelRetVal CDataState::GetValue(std::int32_t attributeId, std::int32_t index, std::int32_t)
{
    const QelRetVal* record = Find(attributeId, index);
    return record != nullptr ? *record : QelRetVal();
}

QelRetVal CDataState::GetValue2(std::int32_t attributeId, std::int32_t index, std::int32_t bound)
{
    if (SlotForRead(attributeId) == nullptr && m_pCarried != nullptr) {
        const QelRetVal* carried = m_pCarried->FindCarried(attributeId, index);
        return carried != nullptr ? *carried : QelRetVal();
    }
    return GetValue(attributeId, index, bound);
}

void CDataState::GetValueArray(std::int32_t attributeId, QelRetVal* records, std::int32_t capacity,
                               std::uint32_t& count, std::int32_t)
{
    count = 0;
    const CSlot* slot = SlotForRead(attributeId);
    if (slot == nullptr || records == nullptr || capacity <= 0)
        return;
    const std::size_t filled = std::min(slot->m_size, static_cast<std::size_t>(capacity));
    for (std::size_t i = 0; i < filled; ++i)
        records[i] = slot->m_vecElements[i];
    count = static_cast<std::uint32_t>(filled);
}
