#include "CDataState.h"

#include <algorithm>

#include "QelRetValAccess.h"

namespace {

QelRetVal RecordOrAbsent(const QelRetVal* record) { return record != nullptr ? *record : QelRetVal(); }

} // namespace

CDataState::CDataState() = default;
CDataState::~CDataState() = default;

void CDataState::Clear()
{
    if (m_hasLargeSlots)
        ReleaseLargeSlots();
    // After 2^32 messages the count comes round again: every slot is marked old first.
    if (++m_generation == 0) {
        for (CSlot& slot : m_vecSlots)
            slot.m_generation = 0;
        for (auto& sparse : m_mapSparseSlots)
            sparse.second.m_generation = 0;
        m_generation = 1;
    }
    m_vecPresentIds.clear();
    m_vecWriteLog.clear();
}

CDataState::CSlot& CDataState::SlotBeyondTable(std::int32_t attributeId)
{
    if (!IsDenseAttributeId(attributeId))
        return m_mapSparseSlots[attributeId];
    m_vecSlots.resize(static_cast<std::size_t>(attributeId) + 1);
    m_tableSlots = static_cast<std::uint32_t>(m_vecSlots.size());
    return m_vecSlots.back();
}

const CDataState::CSlot* CDataState::SparseSlotForRead(std::int32_t attributeId) const
{
    // The dense table covers its IDs whether or not it has grown to them.
    if (IsDenseAttributeId(attributeId))
        return nullptr;
    const auto found = m_mapSparseSlots.find(attributeId);
    if (found == m_mapSparseSlots.end() || found->second.m_generation != m_generation)
        return nullptr;
    return &found->second;
}

void CDataState::ReleaseLargeSlots()
{
    // Every slot grown past the bound was written in this message, so is present.
    for (const std::int32_t id : m_vecPresentIds) {
        CSlot& slot = SlotOf(id);
        if (slot.m_vecElements.capacity() > kQelKeptElements)
            std::vector<QelRetVal>().swap(slot.m_vecElements);
    }
    m_hasLargeSlots = false;
}

void CDataState::Grow(CSlot& slot, std::size_t count)
{
    slot.m_vecElements.resize(count);
    if (slot.m_vecElements.capacity() > kQelKeptElements)
        m_hasLargeSlots = true;
}

void CDataState::Extend(CSlot& slot, std::uint32_t last)
{
    if (last >= slot.m_vecElements.size())
        Grow(slot, std::size_t{last} + 1);
    std::uint32_t gap = slot.m_size;
    if (gap == 1)
        MoveFirst(slot, true);
    // Elements between the old end and the new one are absent in this message.
    for (; gap < last; ++gap)
        slot.m_vecElements[gap] = QelRetVal();
    slot.m_size = last + 1;
}

void CDataState::Write(std::int32_t attributeId, std::int32_t index, std::uint32_t typeCode, std::uint64_t bits)
{
    // A listener's usual write, a dense attribute's element 0 or the next element of an array,
    // with room in the logs, calls nothing, so that it needs no frame of its own.
    const auto position = static_cast<std::uint32_t>(index);
    if (InTable(attributeId) && m_vecWriteLog.size() < m_vecWriteLog.capacity()) {
        CSlot& slot = m_vecSlots[static_cast<std::uint32_t>(attributeId)];
        if (slot.m_generation != m_generation) {
            if (m_vecPresentIds.size() == m_vecPresentIds.capacity()) {
                WriteAny(attributeId, index, typeCode, bits);
                return;
            }
            Claim(slot, attributeId);
        }
        QelRetVal* element = nullptr;
        if (position == 0 && slot.m_size <= 1) {
            slot.m_size = 1;
            element = &slot.m_single;
        } else if (position != 0 && position == slot.m_size && HasRoom(slot, position)) {
            // An array's element 1 moves element 0 out of the slot first, here when neither holds a text.
            QelRetVal* const elements = slot.m_vecElements.data();
            if (position == 1) {
                if (slot.m_single.typeCode == kQelTypeText || elements[0].typeCode == kQelTypeText) {
                    WriteAny(attributeId, index, typeCode, bits);
                    return;
                }
                QelRetValAccess::CopyNumeric(elements[0], slot.m_single);
            }
            ++slot.m_size;
            element = elements + position;
        } else if (position < slot.m_size) {
            element = Data(slot) + position;
        }
        if (element != nullptr && element->typeCode != kQelTypeText) {
            QelRetValAccess::SetNumeric(*element, typeCode, bits);
            if (m_vecWriteLog.size() == m_vecWriteLog.capacity())
                __builtin_unreachable();
            m_vecWriteLog.emplace_back(attributeId, index, typeCode, bits);
            return;
        }
    }
    WriteAny(attributeId, index, typeCode, bits);
}

void CDataState::WriteAny(std::int32_t attributeId, std::int32_t index, std::uint32_t typeCode, std::uint64_t bits)
{
    if (PutNumeric(attributeId, index, typeCode, bits))
        m_vecWriteLog.emplace_back(attributeId, index, typeCode, bits);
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

QelRetVal CDataState::GetValue(std::int32_t attributeId, std::int32_t index, std::int32_t)
{
    // Listeners read a dense attribute's number far more often than anything else: that case
    // calls nothing, so that it needs no frame of its own.
    if (InTable(attributeId)) {
        const CSlot& slot = m_vecSlots[static_cast<std::uint32_t>(attributeId)];
        if (slot.m_generation != m_generation || static_cast<std::uint32_t>(index) >= slot.m_size)
            return QelRetVal();
        const QelRetVal& record = Data(slot)[static_cast<std::uint32_t>(index)];
        if (record.typeCode != kQelTypeText)
            return QelRetValAccess::NumericCopy(record);
    }
    return ReadRecord(attributeId, index);
}

QelRetVal CDataState::ReadRecord(std::int32_t attributeId, std::int32_t index) const
{
    return RecordOrAbsent(Find(attributeId, index));
}

QelRetVal CDataState::GetValue2(std::int32_t attributeId, std::int32_t index, std::int32_t)
{
    const CSlot* slot = SlotForRead(attributeId);
    // Carried values stand in only for an attribute the message holds nothing of.
    if (slot == nullptr && m_pCarried != nullptr)
        return RecordOrAbsent(m_pCarried->FindCarried(attributeId, index));
    return RecordOrAbsent(ElementOf(slot, index));
}

void CDataState::GetValueArray(std::int32_t attributeId, QelRetVal* records, std::int32_t capacity,
                               std::uint32_t& count, std::int32_t)
{
    count = 0;
    const CSlot* slot = SlotForRead(attributeId);
    if (slot == nullptr || records == nullptr || capacity <= 0)
        return;
    const std::uint32_t filled = std::min(slot->m_size, static_cast<std::uint32_t>(capacity));
    const QelRetVal* const from = Data(*slot);
    for (std::uint32_t i = 0; i < filled; ++i) {
        // Numeric records, the usual kind, copy field by field; a text takes the copy rule.
        if (from[i].typeCode != kQelTypeText && records[i].typeCode != kQelTypeText)
            QelRetValAccess::CopyNumeric(records[i], from[i]);
        else
            records[i] = from[i];
    }
    count = filled;
}
