// The data state the host hands to listeners: one message's attribute values.
//
// Per attribute ID it holds an array of element records (a scalar is element
// 0), each with its own status. Clearing for the next message keeps every
// buffer, so a steady stream of messages allocates only for text values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "AttributeIdRange.h"
#include "IQelDataState.h"
#include "QelRetValAccess.h"

// The largest element index a write may address; beyond it a write is refused.
constexpr std::int32_t kQelMaxElementIndex = 65535;
// The elements an attribute's storage keeps from message to message; a message
// that held more gives the rest back when the next one starts (96 KiB each).
constexpr std::size_t kQelKeptElements = 4096;

// One listener write, in the order made.
struct CWriteLogEntry {
    // A numeric record made in place, as the log takes one for every listener write.
    CWriteLogEntry(std::int32_t attributeId, std::int32_t index, std::uint32_t typeCode, std::uint64_t bits)
        : m_attributeId(attributeId), m_index(index), m_record(QelRetValAccess::MakeNumeric(typeCode, bits))
    {
    }
    // A logged record never holds text: it is copied field by field, and has nothing to release, so
    // that the log is emptied for each message without a walk over its entries.
    CWriteLogEntry(const CWriteLogEntry& other)
        : m_attributeId(other.m_attributeId), m_index(other.m_index),
          m_record(QelRetValAccess::NumericCopy(other.m_record))
    {
    }
    CWriteLogEntry& operator=(const CWriteLogEntry& other)
    {
        m_attributeId = other.m_attributeId;
        m_index = other.m_index;
        QelRetValAccess::CopyNumeric(m_record, other.m_record);
        return *this;
    }
    // Empty, not defaulted: a defaulted one would be deleted for the union, and this one leaves the
    // record's own destructor, a test for text, uncalled.
    ~CWriteLogEntry() {} // NOLINT(modernize-use-equals-default)

    std::int32_t m_attributeId;
    std::int32_t m_index;
    union {
        QelRetVal m_record;
    };
};

// Values a host carries over from earlier messages for GetValue2.
class IQelCarriedValues {
public:
    // The carried record of an attribute's element, or null.
    virtual const QelRetVal* FindCarried(std::int32_t attributeId, std::int32_t index) const = 0;

protected:
    ~IQelCarriedValues() = default;
};

class QEL_HOST_API CDataState final : public IQelDataState {
public:
    CDataState();
    ~CDataState();
    CDataState(const CDataState&) = delete;
    CDataState& operator=(const CDataState&) = delete;

    // IQelDataState
    void SetValueI16(std::int32_t attributeId, std::int16_t value, std::int32_t index, std::int32_t bound,
                     std::int32_t reserved) override;
    void SetValueU8(std::int32_t attributeId, std::uint8_t value, std::int32_t index, std::int32_t bound,
                    std::int32_t reserved) override;
    void SetValueU16(std::int32_t attributeId, std::uint16_t value, std::int32_t index, std::int32_t bound,
                     std::int32_t reserved) override;
    void SetValueI64(std::int32_t attributeId, std::int64_t value, std::int32_t index, std::int32_t bound,
                     std::int32_t reserved) override;
    QelRetVal GetValue(std::int32_t attributeId, std::int32_t index, std::int32_t bound) override;
    QelRetVal GetValue2(std::int32_t attributeId, std::int32_t index, std::int32_t bound) override;
    void GetValueArray(std::int32_t attributeId, QelRetVal* records, std::int32_t capacity, std::uint32_t& count,
                       std::int32_t bound) override;

    // Host side.

    // Starts the next message: no attributes, an empty write log. Storage is kept,
    // up to kQelKeptElements elements an attribute.
    void Clear();
    // Stores a record at an element index without logging it (the decoder's input).
    // Refused (false) for an index outside 0..kQelMaxElementIndex. Inline, as every store
    // of the recording reader and the decoder is: only growing the storage is out of line.
    bool Put(std::int32_t attributeId, std::int32_t index, const QelRetVal& record)
    {
        return Fill(attributeId, index, [&record](QelRetVal& element) { element = record; });
    }
    bool Put(std::int32_t attributeId, std::int32_t index, QelRetVal&& record)
    {
        return Fill(attributeId, index, [&record](QelRetVal& element) { element = std::move(record); });
    }
    // Put for a record of a numeric kind, `bits` as QelRetValAccess::MakeNumeric takes them.
    bool PutNumeric(std::int32_t attributeId, std::int32_t index, std::uint32_t typeCode, std::uint64_t bits,
                    std::int32_t status = kQelStatusOk)
    {
        return Fill(attributeId, index,
                    [=](QelRetVal& element) { QelRetValAccess::SetNumeric(element, typeCode, bits, status); });
    }
    // Put for a text record, as QelRetValAccess::SetText makes it in the element's own record: the block
    // an earlier message left there is reused when it has room.
    bool PutText(std::int32_t attributeId, std::int32_t index, const char* text, std::size_t length,
                 std::int32_t status = kQelStatusOk)
    {
        return Fill(attributeId, index,
                    [=](QelRetVal& element) { QelRetValAccess::SetText(element, text, length, status); });
    }
    // Elements 0..count-1 of an attribute, for the caller to assign: an array read whole in one
    // step. Those the message already held of it keep their records, so that a reader may grow
    // its room as it reads; the others hold records of an earlier message. Null for no elements
    // or more than kQelMaxElementIndex + 1.
    QelRetVal* PutElements(std::int32_t attributeId, std::size_t count)
    {
        if (count == 0 || count > static_cast<std::size_t>(kQelMaxElementIndex) + 1)
            return nullptr;
        CSlot& slot = SlotForWrite(attributeId);
        if (count > 1 && count > slot.m_vecElements.size())
            Grow(slot, count);
        // Elements the message already holds stay as they are (a reader grows its room so), when
        // element 0 moves between the slot and m_vecElements too.
        if ((slot.m_size > 1) != (count > 1) && slot.m_size != 0)
            MoveFirst(slot, count > 1);
        slot.m_size = static_cast<std::uint32_t>(count);
        return Data(slot);
    }
    // The stored record of an element, or null when the message holds none.
    const QelRetVal* Find(std::int32_t attributeId, std::int32_t index) const
    {
        return ElementOf(SlotForRead(attributeId), index);
    }
    // The elements held for an attribute, contiguous from index 0, and their count
    // (null and 0 when absent): for reading them all at once.
    const QelRetVal* Elements(std::int32_t attributeId, std::size_t& count) const
    {
        const CSlot* slot = SlotForRead(attributeId);
        count = slot == nullptr ? 0 : slot->m_size;
        return count == 0 ? nullptr : Data(*slot);
    }
    // The same, to move the records out of a message that is done with.
    QelRetVal* Elements(std::int32_t attributeId, std::size_t& count)
    {
        count = ElementCount(attributeId);
        return count == 0 ? nullptr : Data(SlotForWrite(attributeId));
    }
    // Elements held for an attribute (0 when absent).
    std::size_t ElementCount(std::int32_t attributeId) const
    {
        const CSlot* slot = SlotForRead(attributeId);
        return slot == nullptr ? 0 : slot->m_size;
    }
    // Attributes the message holds, in the order of their first record.
    const std::vector<std::int32_t>& PresentIds() const { return m_vecPresentIds; }
    // The attributes the message holds that a caller's table by ID marks (`marks[id]` non-zero, for
    // IDs below `markCount`), in PresentIds() order: `visit(mark, elements, count)` with their
    // elements, contiguous from index 0, and count. One step an attribute, for a reader that takes
    // a message whole: a present ID's slot needs no second lookup, nor its generation a check.
    template <typename TMark, typename TVisit>
    void VisitMarked(const TMark* marks, std::size_t markCount, TVisit&& visit) const
    {
        // A present dense ID has its slot in the table; only a sparse one is looked up.
        const auto dense = static_cast<std::uint32_t>(
            markCount < static_cast<std::size_t>(kQelDenseAttributeIdLimit) ? markCount : kQelDenseAttributeIdLimit);
        const CSlot* const slots = m_vecSlots.data();
        for (const std::int32_t id : m_vecPresentIds) {
            const auto index = static_cast<std::uint32_t>(id);
            if (index < dense) {
                if (marks[index] != TMark{})
                    visit(marks[index], Data(slots[index]), slots[index].m_size);
            } else if (index < markCount && marks[index] != TMark{}) {
                if (const CSlot* sparse = SparseSlotForRead(id))
                    visit(marks[index], Data(*sparse), sparse->m_size);
            }
        }
    }
    // Listener writes of this message, in order.
    const std::vector<CWriteLogEntry>& WriteLog() const { return m_vecWriteLog; }

    // GetValue2's fallback for attributes this message holds no record of; null for none.
    void SetCarriedValues(const IQelCarriedValues* carried) { m_pCarried = carried; }

private:
    // An attribute of one element, most of them, keeps it in the slot itself, so that reading it
    // touches one cache line; one of several keeps them all in m_vecElements. A line's worth, so
    // that finding a slot takes a shift, not a division.
    struct alignas(64) CSlot {
        std::uint32_t m_generation = 0; // equals the data state's for a slot of the current message
        std::uint32_t m_size = 0;
        QelRetVal m_single;                   // element 0 while m_size is 1
        std::vector<QelRetVal> m_vecElements; // every element while m_size is more
    };
    static QelRetVal* Data(CSlot& slot) { return slot.m_size > 1 ? slot.m_vecElements.data() : &slot.m_single; }
    static const QelRetVal* Data(const CSlot& slot)
    {
        return slot.m_size > 1 ? slot.m_vecElements.data() : &slot.m_single;
    }

    // The element a Put writes, given to `fill`; false, with nothing written, for a refused index.
    template <typename FFill> bool Fill(std::int32_t attributeId, std::int32_t index, FFill&& fill)
    {
        QelRetVal* element = ElementForWrite(attributeId, index);
        if (element == nullptr)
            return false;
        fill(*element);
        return true;
    }
    // Whether the dense table holds the ID's slot: every read and write asks, so its size is kept as a count.
    bool InTable(std::int32_t attributeId) const { return static_cast<std::uint32_t>(attributeId) < m_tableSlots; }
    // Every read of every listener comes through here, so the dense case is inline.
    const CSlot* SlotForRead(std::int32_t attributeId) const
    {
        if (!InTable(attributeId))
            return SparseSlotForRead(attributeId);
        const CSlot& slot = m_vecSlots[static_cast<std::uint32_t>(attributeId)];
        return slot.m_generation == m_generation ? &slot : nullptr;
    }
    const CSlot* SparseSlotForRead(std::int32_t attributeId) const;
    static const QelRetVal* ElementOf(const CSlot* slot, std::int32_t index)
    {
        if (slot == nullptr || static_cast<std::uint32_t>(index) >= slot->m_size)
            return nullptr;
        return Data(*slot) + static_cast<std::uint32_t>(index);
    }
    // The ID's slot, the dense table's or one beyond it, whatever message it holds.
    CSlot& SlotOf(std::int32_t attributeId)
    {
        return InTable(attributeId) ? m_vecSlots[static_cast<std::uint32_t>(attributeId)]
                                    : SlotBeyondTable(attributeId);
    }
    // Makes a slot that holds an earlier message's records this message's, empty, its ID present.
    void Claim(CSlot& slot, std::int32_t attributeId)
    {
        // The list first: should it fail to grow, the slot is still an earlier message's.
        m_vecPresentIds.push_back(attributeId);
        slot.m_generation = m_generation;
        slot.m_size = 0;
    }
    CSlot& SlotForWrite(std::int32_t attributeId)
    {
        CSlot& slot = SlotOf(attributeId);
        if (slot.m_generation != m_generation)
            Claim(slot, attributeId);
        return slot;
    }
    // A slot the dense table does not hold yet: the table grows for a small ID; others live in the map.
    CSlot& SlotBeyondTable(std::int32_t attributeId);
    QelRetVal* ElementForWrite(std::int32_t attributeId, std::int32_t index)
    {
        // A negative index is beyond the bound too, as unsigned.
        const auto position = static_cast<std::uint32_t>(index);
        if (position > static_cast<std::uint32_t>(kQelMaxElementIndex))
            return nullptr;
        CSlot& slot = SlotOf(attributeId);
        // Usually element 0 of a scalar, in the slot, and the message's first record of it: that
        // path is laid out straight.
        if (__builtin_expect(slot.m_generation != m_generation, 1)) {
            Claim(slot, attributeId);
            if (position == 0) {
                slot.m_size = 1;
                return &slot.m_single;
            }
        } else if (position == 0 && slot.m_size <= 1) {
            slot.m_size = 1;
            return &slot.m_single;
        }
        // Else usually the next element of an array, into storage an earlier message left.
        if (position == slot.m_size && position > 1 && HasRoom(slot, position))
            ++slot.m_size;
        else if (position >= slot.m_size)
            Extend(slot, position);
        return Data(slot) + position;
    }
    // Whether m_vecElements already has storage for element `position`. Compared as a count, not as
    // pointers: a slot whose one element lives in m_single may have no storage at all, and an offset
    // from its null data() would be undefined.
    static bool HasRoom(const CSlot& slot, std::uint32_t position) { return position < slot.m_vecElements.size(); }
    // Moves element 0 into m_vecElements, or out of it into the slot.
    static void MoveFirst(CSlot& slot, bool intoElements)
    {
        if (intoElements)
            slot.m_vecElements[0] = std::move(slot.m_single);
        else
            slot.m_single = std::move(slot.m_vecElements[0]);
    }
    // Makes the slot's elements reach index `last` (1 or more): in m_vecElements, element 0 moved there.
    void Extend(CSlot& slot, std::uint32_t last);
    // Makes room for `count` elements, noting storage the next message gives back.
    void Grow(CSlot& slot, std::size_t count);
    // Gives back what the message's attributes hold beyond kQelKeptElements.
    void ReleaseLargeSlots();
    void Write(std::int32_t attributeId, std::int32_t index, std::uint32_t typeCode, std::uint64_t bits);
    // Write for every case, kept out of the usual one's way.
    [[gnu::noinline]] void WriteAny(std::int32_t attributeId, std::int32_t index, std::uint32_t typeCode,
                                    std::uint64_t bits);
    // GetValue for every other case (a text, a sparse ID), kept out of its way.
    [[gnu::noinline]] QelRetVal ReadRecord(std::int32_t attributeId, std::int32_t index) const;

    // Dense slots for small IDs (the schema assigns IDs from 1 upward), a map for the rest.
    std::vector<CSlot> m_vecSlots;
    std::uint32_t m_tableSlots = 0; // m_vecSlots.size()
    std::unordered_map<std::int32_t, CSlot> m_mapSparseSlots;
    std::uint32_t m_generation = 1;
    bool m_hasLargeSlots = false; // some attribute of the message holds more than kQelKeptElements
    std::vector<std::int32_t> m_vecPresentIds;
    std::vector<CWriteLogEntry> m_vecWriteLog;
    const IQelCarriedValues* m_pCarried = nullptr;
};
