/*
 * Exercises CDataState, a store of attribute records for one message at a time. Records enter in
 * two ways: Put and PutElements store input, while the SetValue calls stand for a listener's
 * writes and are also logged. They come back through GetValue, GetValueArray, GetValue2, Find and
 * Elements, and Clear ends one message and begins the next. Every test builds its own states, so
 * the order in which tests run does not matter. The DataStateNextMessage tests reuse a state
 * across Clear, where storage kept from an earlier message could show through.
 */
#include <gtest/gtest.h>

#include <array>

#include "CDataState.h"
#include "QelRetValAccess.h"

namespace {

constexpr std::int32_t kAttr = 3;
constexpr std::int32_t kOther = 4;

// Answers for one element alone, kAttr at index 0, and returns null for any other pair. The
// pointer refers to the object's own member, so it is good only while the object lives.
class CFixedCarry : public IQelCarriedValues {
public:
    const QelRetVal* FindCarried(std::int32_t attributeId, std::int32_t index) const override
    {
        return attributeId == kAttr && index == 0 ? &m_record : nullptr;
    }
    QelRetVal m_record = QelMakeU32(99);
};

} // namespace

TEST(DataState, AbsentAttributeReadsAsFreshRecord)
{
    CDataState state;
    const QelRetVal r = state.GetValue(kAttr, 0, kQelBoundAll);
    EXPECT_EQ(r.status, kQelStatusAbsent);
    // A negative ID and one beyond a billion (1 << 30 is 1073741824) must read as absent, just
    // like an ordinary ID with nothing stored.
    EXPECT_EQ(state.GetValue(-1, 0, kQelBoundAll).status, kQelStatusAbsent);
    EXPECT_EQ(state.GetValue(1 << 30, 0, kQelBoundAll).status, kQelStatusAbsent);
}

TEST(DataState, SettersWriteTheirKindAndAreReadBack)
{
    CDataState state;
    // The setters take the value before the index, while Put takes the index before the record.
    // Both are integers here, so a swapped pair would still compile.
    state.SetValueI16(1, -5, 0, kQelBoundAll, 0);
    state.SetValueU8(2, 200, 0, kQelBoundAll, 0);
    state.SetValueU16(3, 65000, 0, kQelBoundAll, 0);
    state.SetValueI64(1 << 20, -7, 0, kQelBoundAll, 0); // a sparse ID
    const struct {
        std::int32_t id;
        std::uint32_t type;
        std::int64_t value;
    } expected[] = {
        {1, kQelTypeInt16, -5}, {2, kQelTypeUInt8, 200}, {3, kQelTypeUInt16, 65000}, {1 << 20, kQelTypeInt64, -7}};
    for (const auto& e : expected) {
        const QelRetVal r = state.GetValue(e.id, 0, kQelBoundAll);
        EXPECT_EQ(r.status, 0) << e.id;
        EXPECT_EQ(r.typeCode, e.type) << e.id;
        // Every expected value, from -7 to 65000, fits a signed 64-bit number, so one comparison
        // serves all four kinds and still catches a lost sign.
        EXPECT_EQ(static_cast<std::int64_t>(r), e.value) << e.id;
    }
}

TEST(DataState, WriteReplacesInputAndLaterReadsSeeIt)
{
    CDataState state;
    // The input is a text and the write a number, so the kind of the element has to change along
    // with its value.
    state.Put(kAttr, 0, QelRetValAccess::MakeText("input"));
    state.SetValueU8(kAttr, 2, 0, kQelBoundAll, 0);
    const QelRetVal r = state.GetValue(kAttr, 0, kQelBoundAll);
    EXPECT_EQ(r.typeCode, kQelTypeUInt8);
    EXPECT_EQ(static_cast<std::uint8_t>(r), 2);
}

TEST(DataState, ArraysFillFromTheFrontWithinCapacity)
{
    CDataState state;
    for (std::int32_t i = 0; i < 25; ++i)
        state.Put(kAttr, i, QelMakeU16(static_cast<std::uint16_t>(100 + i)));
    // The buffer has two records more than the capacity of 20 passed below, and 25 elements are
    // stored. Element 20 starts out absent and must stay so, which shows that the read stops at
    // the capacity and not at the stored count.
    std::array<QelRetVal, 22> buffer;
    // An arbitrary start value: a call that left count alone would fail the check.
    std::uint32_t count = 1234;
    state.GetValueArray(kAttr, buffer.data(), 20, count, kQelBoundAll);
    EXPECT_EQ(count, 20u);
    for (std::size_t i = 0; i < 20; ++i)
        EXPECT_EQ(static_cast<std::uint16_t>(buffer[i]), 100 + i);
    EXPECT_EQ(buffer[20].status, kQelStatusAbsent) << "wrote past capacity";

    // count still holds 20 here, so the zero shows that the call writes it even for an attribute
    // without elements.
    state.GetValueArray(kOther, buffer.data(), 20, count, kQelBoundAll);
    EXPECT_EQ(count, 0u);
    state.GetValueArray(kAttr, buffer.data(), 0, count, kQelBoundAll);
    EXPECT_EQ(count, 0u);
    // A negative capacity means no room. Taken as unsigned, -3 would become 4294967293 and let all
    // 25 elements through.
    state.GetValueArray(kAttr, buffer.data(), -3, count, kQelBoundAll);
    EXPECT_EQ(count, 0u);
}

// Each pairing of a text or number read over a text or number the caller's buffer
// held: every element takes the record's kind and value, and a text is its own copy.
TEST(DataState, ArrayReadsTakeEachElementsKindOverWhatTheBufferHeld)
{
    CDataState state;
    state.Put(kAttr, 0, QelRetValAccess::MakeText("new0"));
    state.Put(kAttr, 1, QelRetValAccess::MakeText("new1"));
    state.Put(kAttr, 2, QelMakeU16(2));
    state.Put(kAttr, 3, QelMakeU16(3));
    // Against the stored records this gives text over text, text over number, number over text and
    // number over number, in that order.
    std::array<QelRetVal, 4> buffer = {QelRetValAccess::MakeText("old0"), QelMakeU8(9),
                                       QelRetValAccess::MakeText("old2"), QelMakeU8(9)};
    std::uint32_t count = 0;
    state.GetValueArray(kAttr, buffer.data(), 4, count, kQelBoundAll);
    ASSERT_EQ(count, 4u);
    EXPECT_STREQ(static_cast<const char*>(buffer[0]), "new0");
    EXPECT_STREQ(static_cast<const char*>(buffer[1]), "new1");
    // The element must not share the block held by the state, or two records would own the same
    // memory.
    EXPECT_NE(QelRetValAccess::TextPointer(buffer[1]), QelRetValAccess::TextPointer(*state.Find(kAttr, 1)));
    for (std::size_t i = 2; i < 4; ++i) {
        EXPECT_EQ(buffer[i].typeCode, kQelTypeUInt16) << i;
        EXPECT_EQ(static_cast<std::uint16_t>(buffer[i]), i);
        EXPECT_EQ(buffer[i].status, kQelStatusOk);
    }
}

TEST(DataState, ElementsSkippedByAWriteAreAbsentAndEachKeepsItsStatus)
{
    CDataState state;
    // Writing index 2 first brings elements 0 and 1 into being without a value.
    state.SetValueU16(kAttr, 7, 2, kQelBoundAll, 0);
    // Status 17 is neither present nor absent, so it shows that an element's own status is handed
    // on unchanged.
    state.Put(kAttr, 3, QelRetValAccess::MakeNumeric(kQelTypeUInt16, 8, 17));
    std::array<QelRetVal, 20> buffer;
    std::uint32_t count = 0;
    state.GetValueArray(kAttr, buffer.data(), 20, count, kQelBoundAll);
    // The count is the highest index plus one, gaps included: 4, although only elements 2 and 3
    // were written.
    ASSERT_EQ(count, 4u);
    EXPECT_EQ(buffer[0].status, kQelStatusAbsent);
    EXPECT_EQ(buffer[1].status, kQelStatusAbsent);
    EXPECT_EQ(buffer[2].status, 0);
    EXPECT_EQ(buffer[3].status, 17);
    EXPECT_EQ(state.ElementCount(kAttr), 4u);
}

TEST(DataState, IndicesOutsideTheLimitAreRefusedWithoutWriting)
{
    CDataState state;
    // One below the range, the first index above it, and the largest 32-bit value, where adding
    // one to get a count would overflow.
    for (const std::int32_t index : {-1, 65536, 0x7fffffff}) {
        // The setter's call reports nothing here, so its refusal shows only in the count and the
        // log checked below; Put returns false.
        state.SetValueU16(kAttr, 1, index, kQelBoundAll, 0);
        EXPECT_FALSE(state.Put(kAttr, index, QelMakeU8(1)));
    }
    EXPECT_EQ(state.ElementCount(kAttr), 0u);
    // A refused write must leave no trace at all: no log entry, and no attribute listed as
    // present.
    EXPECT_TRUE(state.WriteLog().empty());
    EXPECT_TRUE(state.PresentIds().empty());
    // 65535 is the last index accepted and makes the attribute 65536 elements long.
    state.SetValueU16(kAttr, 1, 65535, kQelBoundAll, 0);
    EXPECT_EQ(state.ElementCount(kAttr), 65536u);
}

TEST(DataState, WriteLogKeepsListenerWritesInOrderButNotInput)
{
    CDataState state;
    // Input makes the attribute present but is not logged, so the log below starts with the write
    // to kAttr.
    state.Put(kOther, 0, QelMakeU32(1));
    state.SetValueU16(kAttr, 10, 1, kQelBoundAll, 0);
    state.SetValueI64(kOther, 5, 0, kQelBoundAll, 0);
    state.SetValueU16(kAttr, 11, 0, kQelBoundAll, 0);
    const auto& log = state.WriteLog();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].m_attributeId, kAttr);
    EXPECT_EQ(log[0].m_index, 1);
    EXPECT_EQ(static_cast<std::uint16_t>(log[0].m_record), 10);
    EXPECT_EQ(log[1].m_attributeId, kOther);
    // The entry has the kind that was written, not that of the 32-bit input it replaced.
    EXPECT_EQ(log[1].m_record.typeCode, kQelTypeInt64);
    EXPECT_EQ(log[2].m_index, 0);
    // IDs are listed in the order they first got a value. kOther came first through Put, and the
    // later write to it neither moves it nor lists it twice.
    EXPECT_EQ(state.PresentIds(), (std::vector<std::int32_t>{kOther, kAttr}));
}

TEST(DataState, ClearStartsAnEmptyMessage)
{
    CDataState state;
    state.Put(kAttr, 0, QelRetValAccess::MakeText("old"));
    // Writing index 4 makes five elements, so a count that survived Clear would show as 5 at the
    // end, where 1 is expected.
    state.SetValueU8(kOther, 1, 4, kQelBoundAll, 0);
    state.Clear();
    EXPECT_EQ(state.GetValue(kAttr, 0, kQelBoundAll).status, kQelStatusAbsent);
    EXPECT_EQ(state.ElementCount(kOther), 0u);
    EXPECT_TRUE(state.WriteLog().empty());
    EXPECT_TRUE(state.PresentIds().empty());
    // A shorter array in the next message does not show the old elements.
    state.SetValueU8(kOther, 9, 0, kQelBoundAll, 0);
    EXPECT_EQ(state.ElementCount(kOther), 1u);
}

TEST(DataState, GetValue2FallsBackToCarriedValuesOnlyWhenTheMessageHasNone)
{
    CDataState state;
    // Without a source of carried values GetValue2 gives the same answer as GetValue.
    EXPECT_EQ(state.GetValue2(kAttr, 0, kQelBoundAll).status, kQelStatusAbsent);
    CFixedCarry carry;
    state.SetCarriedValues(&carry);
    EXPECT_EQ(static_cast<std::uint32_t>(state.GetValue2(kAttr, 0, kQelBoundAll)), 99u);
    // GetValue looks at the message alone, even with carried values set; the fallback belongs to
    // GetValue2.
    EXPECT_EQ(state.GetValue(kAttr, 0, kQelBoundAll).status, kQelStatusAbsent);
    EXPECT_EQ(state.GetValue2(kOther, 0, kQelBoundAll).status, kQelStatusAbsent);
    // Once the message has its own record, that one wins: 5 is read, no longer the carried 99.
    state.Put(kAttr, 0, QelMakeU32(5));
    EXPECT_EQ(static_cast<std::uint32_t>(state.GetValue2(kAttr, 0, kQelBoundAll)), 5u);
}

TEST(DataState, EveryIdHoldsItsOwnValue)
{
    // Either side of the dense table's end, far beyond it, and negative.
    const std::int32_t ids[] = {1, 4095, 4096, 4097, 100000, -1, INT32_MIN};
    CDataState state;
    // All IDs are stored before any is read, and each value equals its ID. Two IDs that shared a
    // slot would therefore leave one of them reading the other's number. INT32_MIN is included
    // because it has no positive counterpart, so a negated ID would not work for it.
    for (const std::int32_t id : ids)
        state.Put(id, 0, QelMakeI32(id));
    for (const std::int32_t id : ids) {
        const QelRetVal* record = state.Find(id, 0);
        ASSERT_NE(record, nullptr) << id;
        EXPECT_EQ(static_cast<std::int32_t>(*record), id);
        EXPECT_EQ(static_cast<std::int32_t>(state.GetValue(id, 0, kQelBoundAll)), id);
    }
}

// Each message starts fresh: nothing of an earlier message shows through, wherever it was stored.
TEST(DataStateNextMessage, SparseAndNegativeIdsAreGone)
{
    CDataState state;
    for (const std::int32_t id : {4096, 100000, -1, INT32_MIN})
        state.Put(id, 0, QelMakeU8(1));
    state.Clear();
    for (const std::int32_t id : {4096, 100000, -1, INT32_MIN}) {
        // Find, ElementCount and GetValue each have to report the element as gone: null, zero and
        // absent.
        EXPECT_EQ(state.Find(id, 0), nullptr) << id;
        EXPECT_EQ(state.ElementCount(id), 0u) << id;
        EXPECT_EQ(state.GetValue(id, 0, kQelBoundAll).status, kQelStatusAbsent) << id;
    }
}

// Also after a message whose storage is given back, in place or in the sparse map.
TEST(DataStateNextMessage, SkippedElementsDoNotKeepEarlierValues)
{
    // The second count is twice the number of elements kept, so Clear meets both a small array and
    // one past that limit. Each is tried with a small ID and with the sparse 100000.
    for (const std::size_t before : {std::size_t{4}, 2 * kQelKeptElements})
        for (const std::int32_t id : {kAttr, 100000}) {
            CDataState state;
            for (std::size_t index = 0; index < before; ++index)
                state.Put(id, static_cast<std::int32_t>(index), QelMakeU16(static_cast<std::uint16_t>(10 + index)));
            state.Clear();
            // Only index 3 is written, so elements 0 to 2 become gaps where the earlier message
            // held 10, 11 and 12. They must read as absent and not as those numbers.
            state.Put(id, 3, QelMakeU16(99));
            ASSERT_EQ(state.ElementCount(id), 4u) << id;
            for (std::int32_t index = 0; index < 3; ++index)
                EXPECT_EQ(state.GetValue(id, index, kQelBoundAll).status, kQelStatusAbsent) << id << " " << index;
            EXPECT_EQ(static_cast<std::uint16_t>(*state.Find(id, 3)), 99);
        }
}

// One element is kept apart from several: element 0 keeps its record (a text too) whichever way
// an attribute grows or shrinks within a message, and in the next message a scalar over an array.
TEST(DataState, ElementZeroSurvivesGrowingAndShrinking)
{
    CDataState state;
    state.Put(kAttr, 0, QelRetValAccess::MakeText("first"));
    // The second element ends the single-record form, and the text already stored has to come
    // along.
    state.Put(kAttr, 1, QelMakeU16(1));
    ASSERT_EQ(state.ElementCount(kAttr), 2u);
    EXPECT_STREQ(static_cast<const char*>(state.GetValue(kAttr, 0, kQelBoundAll)), "first");

    // As the recording reader fills an array: room for one, then more, then the count read.
    *state.PutElements(kOther, 1) = QelMakeU16(10);
    QelRetVal* elements = state.PutElements(kOther, 4);
    EXPECT_EQ(static_cast<std::uint16_t>(elements[0]), 10);
    elements[1] = QelMakeU16(11);
    // Shrinking lowers the count but keeps the records within the message: growing back to 2 finds
    // 11 in element 1 again.
    EXPECT_EQ(static_cast<std::uint16_t>(state.PutElements(kOther, 1)[0]), 10);
    EXPECT_EQ(state.ElementCount(kOther), 1u);
    EXPECT_EQ(static_cast<std::uint16_t>(state.PutElements(kOther, 2)[1]), 11);

    state.Clear();
    // kAttr had two elements before Clear, so the count of 1 below shows that the earlier size is
    // forgotten.
    state.SetValueU8(kAttr, 5, 0, kQelBoundAll, 0);
    std::size_t count = 0;
    const QelRetVal* held = state.Elements(kAttr, count);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(static_cast<std::uint8_t>(held[0]), 5);
    EXPECT_EQ(state.GetValue(kAttr, 1, kQelBoundAll).status, kQelStatusAbsent);
    // Growing to three elements passes over index 1, which held 1 in the earlier message. It must
    // read as absent, while element 0 keeps the 5 just written.
    state.SetValueU8(kAttr, 6, 2, kQelBoundAll, 0);
    EXPECT_EQ(static_cast<std::uint8_t>(state.GetValue(kAttr, 0, kQelBoundAll)), 5);
    EXPECT_EQ(state.GetValue(kAttr, 1, kQelBoundAll).status, kQelStatusAbsent);
    EXPECT_EQ(static_cast<std::uint8_t>(state.GetValue(kAttr, 2, kQelBoundAll)), 6);
}

// A listener's writes take a shorter way once a message has left room in the state's logs and
// storage: the same writes read back the same, and log the same, on a fresh state and on one an
// earlier, larger message has primed, over inputs of every shape (a text too).
TEST(DataStateNextMessage, WritesOverKeptStorageMatchAFreshState)
{
    struct CWrite {
        std::int32_t id;
        std::int32_t index;
        std::uint16_t value;
    };
    // The mix covers growth, a rewrite and a gap. kAttr ends as 1, 6, 3, 8, its element 1 having
    // been written twice. kOther gets index 1 before index 0, where the text input lies, and skips
    // index 2, so it ends as 5, 4, absent, 7.
    const std::array<CWrite, 8> writes{{{kAttr, 0, 1},
                                        {kAttr, 1, 2},
                                        {kAttr, 2, 3},
                                        {kOther, 1, 4},
                                        {kOther, 0, 5},
                                        {kAttr, 1, 6},
                                        {kOther, 3, 7},
                                        {kAttr, 3, 8}}};
    const auto fill = [&](CDataState& state) {
        state.Put(kOther, 0, QelRetValAccess::MakeText("input"));
        for (const CWrite& write : writes)
            state.SetValueU16(write.id, write.value, write.index, kQelBoundAll, 0);
    };
    CDataState fresh;
    fill(fresh);
    CDataState primed;
    // The earlier message is larger in every respect: six elements each for kAttr and kOther
    // against four, and twelve logged writes against eight. The attribute kAttr + 10 occurs in it
    // alone, to show whether an ID survives Clear.
    for (std::int32_t index = 0; index < 6; ++index) {
        primed.SetValueU8(kAttr, 1, index, kQelBoundAll, 0);
        primed.Put(kOther, index, QelRetValAccess::MakeText("earlier"));
        primed.SetValueU8(kAttr + 10, 1, 0, kQelBoundAll, 0);
    }
    primed.Clear();
    fill(primed);

    for (const std::int32_t id : {kAttr, kOther}) {
        ASSERT_EQ(primed.ElementCount(id), fresh.ElementCount(id)) << id;
        // Index 4 lies one past the end of both arrays, yet within the six elements the primed
        // state held before. It has to be absent in both.
        for (std::int32_t index = 0; index < 5; ++index) {
            const QelRetVal want = fresh.GetValue(id, index, kQelBoundAll);
            const QelRetVal got = primed.GetValue(id, index, kQelBoundAll);
            EXPECT_EQ(got.typeCode, want.typeCode) << id << " " << index;
            EXPECT_EQ(got.status, want.status) << id << " " << index;
            // Absent elements are compared by kind and status only.
            if (want.status == kQelStatusOk) {
                EXPECT_EQ(static_cast<std::uint16_t>(got), static_cast<std::uint16_t>(want)) << id << " " << index;
            }
        }
    }
    EXPECT_EQ(static_cast<std::uint16_t>(primed.GetValue(kOther, 0, kQelBoundAll)), 5);
    EXPECT_EQ(primed.GetValue(kAttr + 10, 0, kQelBoundAll).status, kQelStatusAbsent);
    EXPECT_EQ(primed.PresentIds(), fresh.PresentIds());
    // Exactly the eight writes: neither the twelve of the earlier message nor the text input may
    // appear.
    ASSERT_EQ(primed.WriteLog().size(), writes.size());
    for (std::size_t i = 0; i < writes.size(); ++i) {
        EXPECT_EQ(primed.WriteLog()[i].m_attributeId, writes[i].id) << i;
        EXPECT_EQ(primed.WriteLog()[i].m_index, writes[i].index) << i;
        EXPECT_EQ(static_cast<std::uint16_t>(primed.WriteLog()[i].m_record), writes[i].value) << i;
    }
}
