/*
 * Feeds neighbour messages to the listener and compares what it publishes with the lists it keeps
 * between messages. The fixture loads a message into the data state, calls OnMessage and returns
 * the written values, while Cdma() and Evdo() read the stored lists directly. Those lists outlive
 * a message, so the fixture resets them before each test, and table-driven tests reset them again
 * for each case. One test drives CUniquePnList without the listener, and another puts a wrapper
 * between the listener and the data state to distort the element count.
 */
#include <array>

#include "HeapCounter.h"
#include "NeighbourFixture.h"

using namespace qeltest;

namespace {

// Exactly as many PNs as a list holds, so one message fills it. Position i holds 101 + i, which
// lets the expectations below name entries by zero-based position.
const std::vector<std::uint16_t> kFull = Range(101, 20); // p1 = 101 ... p20 = 120
// 900 and 901 lie outside 101 to 120, so neither can be mistaken for an entry that is already in
// the list.
constexpr std::uint16_t kX = 900;
constexpr std::uint16_t kY = 901;

// kFull with the given positions overwritten.
std::vector<std::int64_t> FullWith(std::initializer_list<std::pair<std::size_t, std::uint16_t>> changes)
{
    // Widened to 64 bits because the published and stored values are read back as int64_t.
    // FullWith({{0, kX}}) gives 900, 102, 103 and so on up to 120.
    std::vector<std::int64_t> list = AsValues(kFull);
    for (const auto& change : changes)
        list[change.first] = change.second;
    return list;
}

// `pns` followed by `pn`.
std::vector<std::uint16_t> WithPn(std::vector<std::uint16_t> pns, std::uint16_t pn)
{
    // The parameter is the function's own copy, so the caller's vector stays as it was.
    pns.push_back(pn);
    return pns;
}

} // namespace

TEST_F(NeighbourTest, DistinctPnsAreAppendedAndPublishedByIndex)
{
    // The second 10 is dropped and leaves no gap: 30 is element 3 of the message but is published
    // at index 2.
    SendCdma({10, 20, 10, 30});
    const std::vector<CWrite> expected = {
        {kCdmaOut, 0, 10, kQelTypeUInt16}, {kCdmaOut, 1, 20, kQelTypeUInt16}, {kCdmaOut, 2, 30, kQelTypeUInt16}};
    EXPECT_EQ(Writes(m_state), expected);

    // The list carries over from the first message. 20 keeps index 1, 40 is appended at index 3,
    // and all four entries are published although the message held two.
    EXPECT_EQ(SendCdma({20, 40}), (std::vector<std::int64_t>{10, 20, 30, 40}));
}

// An entry is pinned when the current message carries its PN. A new PN overwrites the unpinned
// entry nearest the front in place, so the other entries keep their positions.
TEST_F(NeighbourTest, FullListGivesUpItsFrontMostUnpinnedEntry)
{
    struct Case {
        const char* name;
        std::vector<std::uint16_t> message;
        std::vector<std::int64_t> expected;
    };
    // In the first case 105 and 107 pin positions 4 and 6, so 900 overwrites 101 at position 0. In
    // the second, 101 pins position 0 and 900 moves on to position 1, replacing 102. In the third,
    // 901 must not evict the 900 just placed, so it takes position 1. In the last, 101 to 119 pin
    // positions 0 to 18, which leaves 120 at position 19.
    const Case cases[] = {
        {"carried entries stay, new PN takes the front", {105, kX, 107}, FullWith({{0, kX}})},
        {"a carried front entry is pinned", {101, kX}, FullWith({{1, kX}})},
        {"a placed PN is pinned at once", {kX, kY}, FullWith({{0, kX}, {1, kY}})},
        {"a PN twice in one message is added once", {kX, kX}, FullWith({{0, kX}})},
        {"nothing new changes nothing", {120, 101}, AsValues(kFull)},
        {"the only unpinned entry is the last", WithPn(Range(101, 19), kX), FullWith({{19, kX}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without the reset, a PN placed by the previous case would still be in the list and the
        // expected positions would no longer hold.
        m_listener.Reset(0);
        SendCdma(kFull);
        // Published values and stored list are checked separately, since a correct list could
        // still be published incompletely.
        EXPECT_EQ(SendCdma(c.message), c.expected);
        EXPECT_EQ(Cdma(), c.expected);
    }
}

// When every entry of a full list is pinned, the front one gives way. A message cannot
// reach that through the listener (it holds at most 20 PNs, and each pins or places
// at most one entry), so the list's part of the rule is checked on its own.
TEST(UniquePnList, FrontGivesWayKeepingTheOrderAndMembership)
{
    CUniquePnList list;
    for (const std::uint16_t pn : kFull)
        list.PushBack(pn);
    // Stops the test unless 20 entries fill the list, as the push after PopFront is meant to use
    // the one slot that was freed.
    ASSERT_TRUE(list.IsFull());
    list.PopFront();
    list.PushBack(kX);
    // Removing 101 shifts the rest forward: 102 to 120 take positions 0 to 18, and 900 goes to
    // position 19.
    std::vector<std::int64_t> expected = AsValues(Range(102, 19));
    expected.push_back(kX);
    EXPECT_EQ(std::vector<std::int64_t>(list.begin(), list.end()), expected);
    EXPECT_FALSE(list.Contains(101));
    EXPECT_TRUE(list.Contains(102));
    EXPECT_TRUE(list.Contains(kX));
    // Position 0 now holds 102. Overwriting must remove the old PN from the membership as well as
    // add the new one, or a later 102 would wrongly count as already listed.
    list.Overwrite(0, kY);
    EXPECT_FALSE(list.Contains(102));
    EXPECT_TRUE(list.Contains(kY));
    // Clear has to empty the membership along with the entries. The two PNs checked afterwards
    // came in by different routes, 901 through Overwrite and 900 through PushBack.
    list.Clear();
    EXPECT_EQ(list.Size(), 0u);
    EXPECT_FALSE(list.Contains(kY));
    EXPECT_FALSE(list.Contains(kX));
}

TEST_F(NeighbourTest, PositionNotAgeDecidesWhatGoes)
{
    // After these two messages position 0 holds 900, the newest entry, and position 1 still holds
    // 102. Evicting by age would remove 102, but the rule goes by position and removes 900.
    SendCdma(kFull);
    SendCdma({105, kX, 107});
    // y replaces x: x sits at the front and the new message does not carry it.
    EXPECT_EQ(SendCdma({kY}), FullWith({{0, kY}}));
}

TEST_F(NeighbourTest, AbsentElementsAreNotAddedButStillPin)
{
    SendCdma(kFull);
    Fill(m_state, {{"ATTR_ID_CDMA_MSG_TYPE", QelMakeI32(kCdmaNeighbourList)}});
    const std::int32_t array = Id("ATTR_ID_ARRAY_NGHBRPNLIST");
    // The third argument is the status. The element counts as absent, yet its value 101 still pins
    // position 0.
    m_state.Put(array, 0, QelRetValAccess::MakeNumeric(kQelTypeUInt16, 101, 7)); // absent, but holds p1
    m_state.Put(array, 1, QelRetValAccess::MakeNumeric(kQelTypeUInt16, kY, 7));  // absent and new
    m_state.Put(array, 2, QelMakeU16(kX));
    m_listener.OnMessage(&m_state);
    // 901 was absent and is not added. With position 0 pinned by the absent 101, the present 900
    // lands on position 1 in place of 102.
    EXPECT_EQ(Cdma(), FullWith({{1, kX}}));
}

TEST_F(NeighbourTest, EmptyCdmaArrayEndsTheMessage)
{
    SendEvdo({1, 2});
    // The type selects the CDMA step, but no CDMA array is supplied. The EV-DO pair and its array
    // are complete, so if processing went on to that step, 3 would join the list and be published.
    Fill(m_state, {{"ATTR_ID_CDMA_MSG_TYPE", QelMakeI32(0x10081A)},
                   {"ATTR_ID_CDMA1xEVDO_AI_MSG_TYPE", QelMakeI32(4217)},
                   {"ATTR_ID_CDMA1xEVDO_AI_PROTOCOL_MSG_ID", QelMakeI32(3588)}});
    PutArray(m_state, "ATTR_ID_EVDO_ROUTEUPDATE_NEIGHBORLIST_PILOT_PN", {3});
    m_listener.OnMessage(&m_state);
    EXPECT_TRUE(m_state.WriteLog().empty());
    EXPECT_EQ(Evdo(), (std::vector<std::int64_t>{1, 2}));
}

TEST_F(NeighbourTest, MessageSelection)
{
    // Each case gives the three selecting values and says which of the two lists should be
    // published. The CDMA step depends on its type alone; the EV-DO step needs a matching pair,
    // 4217 with 3588 or 4220 with 3841, and reads the array belonging to that pair.
    struct Case {
        const char* name;
        QelRetVal cdmaType;
        QelRetVal evdoType;
        QelRetVal evdoProtocolId;
        const char* evdoArray;
        bool cdmaWritten;
        bool evdoWritten;
    };
    const char* routeUpdate = "ATTR_ID_EVDO_ROUTEUPDATE_NEIGHBORLIST_PILOT_PN";
    const char* sectorParameters = "ATTR_ID_EVDO_OVERHEAD_SECTORPARAMETERS_PILOT_PN";
    const auto I32 = [](std::int32_t value) { return QelMakeI32(value); };
    // The selecting values, held but with a status that marks them absent.
    const QelRetVal absentRouteUpdate = QelRetValAccess::MakeNumeric(kQelTypeInt32, 4217, kQelStatusAbsent);
    const QelRetVal absentProtocolId = QelRetValAccess::MakeNumeric(kQelTypeInt32, 3588, kQelStatusAbsent);
    // The text case holds 1050371, which is 0x100703 in decimal: a listed type is not recognised
    // when it arrives as text, while signed, unsigned and 64-bit integers are. The mixed pair
    // takes one value from each row and so selects neither.
    const Case cases[] = {
        {"each CDMA type", QelMakeU32(0x10070E), I32(0), I32(0), routeUpdate, true, false},
        {"CDMA type 0x100808", QelMakeI64(0x100808), I32(0), I32(0), routeUpdate, true, false},
        {"other CDMA type", QelMakeI32(0x100704), I32(0), I32(0), routeUpdate, false, false},
        {"CDMA type as text", QelRetValAccess::MakeText("1050371"), I32(0), I32(0), routeUpdate, false, false},
        {"absent CDMA type, route update", QelRetVal(), I32(4217), I32(3588), routeUpdate, false, true},
        {"other CDMA type, sector parameters", QelMakeI32(5), I32(4220), I32(3841), sectorParameters, false, true},
        {"both steps", QelMakeI32(0x100703), I32(4220), I32(3841), sectorParameters, true, true},
        {"mixed pair", QelMakeI32(0x100703), I32(4217), I32(3841), sectorParameters, true, false},
        {"pair with the other row's array", QelRetVal(), I32(4217), I32(3588), sectorParameters, false, false},
        {"EV-DO type marked absent", QelRetVal(), absentRouteUpdate, I32(3588), routeUpdate, false, false},
        {"EV-DO protocol ID marked absent", QelRetVal(), I32(4217), absentProtocolId, routeUpdate, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_listener.Reset(0);
        Fill(m_state, {{"ATTR_ID_CDMA_MSG_TYPE", c.cdmaType},
                       {"ATTR_ID_CDMA1xEVDO_AI_MSG_TYPE", c.evdoType},
                       {"ATTR_ID_CDMA1xEVDO_AI_PROTOCOL_MSG_ID", c.evdoProtocolId}});
        // The CDMA array is supplied in all cases, so a missing CDMA publication can be put down
        // to the type and not to an empty array.
        PutArray(m_state, "ATTR_ID_ARRAY_NGHBRPNLIST", {7, 8});
        PutArray(m_state, c.evdoArray, {9});
        m_listener.OnMessage(&m_state);
        const std::vector<std::int64_t> none;
        const std::vector<std::int64_t> cdmaList = {7, 8};
        const std::vector<std::int64_t> evdoList = {9};
        EXPECT_EQ(WrittenValues(m_state, kCdmaOut), c.cdmaWritten ? cdmaList : none);
        EXPECT_EQ(WrittenValues(m_state, kEvdoOut), c.evdoWritten ? evdoList : none);
        if (c.cdmaWritten && c.evdoWritten) {
            EXPECT_EQ(Writes(m_state).front().m_name, kCdmaOut) << "the CDMA step comes first";
        }
    }
}

TEST_F(NeighbourTest, EveryPublicationWritesTheWholeList)
{
    SendEvdo({5, 6, 7});
    // 6 is already listed, so nothing changes, yet all three entries are written again.
    EXPECT_EQ(SendEvdo({6}), (std::vector<std::int64_t>{5, 6, 7}));
    m_listener.Reset(0);
    EXPECT_EQ(SendEvdo({8}), (std::vector<std::int64_t>{8}));
}

TEST_F(NeighbourTest, PnsCompareInSixteenBits)
{
    Fill(m_state, {{"ATTR_ID_CDMA_MSG_TYPE", QelMakeI32(kCdmaNeighbourList)}});
    const std::int32_t array = Id("ATTR_ID_ARRAY_NGHBRPNLIST");
    // 0x10005 keeps 5 in its low 16 bits, so the following 5 is a duplicate. The double 6.9 is
    // truncated to 6, which leaves two entries.
    m_state.Put(array, 0, QelMakeU32(0x10005));
    m_state.Put(array, 1, QelMakeU16(5));
    m_state.Put(array, 2, QelRetValAccess::MakeDouble(6.9));
    m_listener.OnMessage(&m_state);
    EXPECT_EQ(Cdma(), (std::vector<std::int64_t>{5, 6}));
}

namespace {

// A host that reports more elements than the capacity it was given.
class COverReportingState : public IQelDataState {
public:
    // Keeps a reference and does not own the inner state, which must outlive this wrapper. Writes
    // are forwarded, so they land in the inner state's log.
    explicit COverReportingState(CDataState& inner) : m_inner(inner) {}
    void SetValueI16(std::int32_t a, std::int16_t v, std::int32_t i, std::int32_t b, std::int32_t r) override
    {
        m_inner.SetValueI16(a, v, i, b, r);
    }
    void SetValueU8(std::int32_t a, std::uint8_t v, std::int32_t i, std::int32_t b, std::int32_t r) override
    {
        m_inner.SetValueU8(a, v, i, b, r);
    }
    void SetValueU16(std::int32_t a, std::uint16_t v, std::int32_t i, std::int32_t b, std::int32_t r) override
    {
        m_inner.SetValueU16(a, v, i, b, r);
    }
    void SetValueI64(std::int32_t a, std::int64_t v, std::int32_t i, std::int32_t b, std::int32_t r) override
    {
        m_inner.SetValueI64(a, v, i, b, r);
    }
    QelRetVal GetValue(std::int32_t a, std::int32_t i, std::int32_t b) override { return m_inner.GetValue(a, i, b); }
    QelRetVal GetValue2(std::int32_t a, std::int32_t i, std::int32_t b) override { return m_inner.GetValue2(a, i, b); }
    void GetValueArray(std::int32_t a, QelRetVal* records, std::int32_t capacity, std::uint32_t& count,
                       std::int32_t b) override
    {
        // The inner state fills the records within the real capacity first; afterwards the count
        // alone is falsified. A zero count stays zero, so an empty array still looks empty.
        m_inner.GetValueArray(a, records, capacity, count, b);
        if (count != 0)
            count = 1000;
    }

private:
    CDataState& m_inner;
};

} // namespace

TEST_F(NeighbourTest, ReportedCountAboveCapacityUsesTwentyElements)
{
    Fill(m_state, {{"ATTR_ID_CDMA_MSG_TYPE", QelMakeI32(kCdmaNeighbourList)}});
    // 25 PNs are offered and 1000 reported, but 1 to 20 are expected. The listener has to limit
    // the count to its own capacity before looping, or it would read past its records.
    PutArray(m_state, "ATTR_ID_ARRAY_NGHBRPNLIST", Range(1, 25));
    COverReportingState host(m_state);
    m_listener.OnMessage(&host);
    EXPECT_EQ(Cdma(), AsValues(Range(1, 20)));
}

TEST_F(NeighbourTest, NullDataStateIsIgnored)
{
    SendCdma({1});
    m_listener.OnMessage(nullptr);
    EXPECT_EQ(Cdma(), (std::vector<std::int64_t>{1}));
}

TEST_F(NeighbourTest, SteadyStateMessageAllocatesNothing)
{
    // Filling the state allocates too, so the counter is created after that and read straight
    // after OnMessage.
    const auto sendBoth = [this](std::uint16_t first, std::uint16_t count) {
        Fill(m_state, {{"ATTR_ID_CDMA_MSG_TYPE", QelMakeI32(kCdmaNeighbourList)},
                       {"ATTR_ID_CDMA1xEVDO_AI_MSG_TYPE", QelMakeI32(4217)},
                       {"ATTR_ID_CDMA1xEVDO_AI_PROTOCOL_MSG_ID", QelMakeI32(3588)}});
        PutArray(m_state, "ATTR_ID_ARRAY_NGHBRPNLIST", Range(first, count));
        PutArray(m_state, "ATTR_ID_EVDO_ROUTEUPDATE_NEIGHBORLIST_PILOT_PN", Range(first, count));
        const CHeapCounter counter;
        m_listener.OnMessage(&m_state);
        return counter.Count();
    };
    sendBoth(100, 20); // fills both lists and warms the data state's buffers
    // Replacing entries on full lists, then only repeating them.
    EXPECT_EQ(sendBoth(500, 20), 0u);
    // 600 to 609 are new and replace 500 to 509 at positions 0 to 9; the next call repeats them
    // and adds nothing.
    EXPECT_EQ(sendBoth(600, 10), 0u);
    EXPECT_EQ(sendBoth(600, 10), 0u);
    // Confirms that the measured calls did real work: the CDMA list is still full, and 600 reached
    // the front of the EV-DO list.
    EXPECT_EQ(Cdma().size(), 20u);
    EXPECT_EQ(Evdo()[0], 600);
}
