// The tracker's learned tables across its lifecycle, and its requirement record.
#include <memory>
#include <set>

#include "CListenerFactory.h"
#include "ListenerRequirements.h"
#include "PttFixture.h"

namespace {

// Second pair of tunnel ends, sharing neither address with kAddressP and kAddressQ, so each lookup
// shows which registration it came from.
constexpr std::uint32_t kAddressP2 = 0x0B000001u;
constexpr std::uint32_t kAddressQ2 = 0x0B000002u;

// Builds a set, so the order of the names is irrelevant and repeats collapse. A name the schema
// cannot resolve fails the test inside AttributeId, even if the sets then happen to match.
std::set<std::int32_t> Ids(std::initializer_list<const char*> names)
{
    std::set<std::int32_t> ids;
    for (const char* name : names)
        ids.insert(AttributeId(name));
    return ids;
}

// Walks the factory's prototypes and returns the first whose dynamic type is the tracker, or null
// when none is registered. Callers assert on the result before using it, and do not delete it.
CListenerPTTSessionTracker* FindPrototype()
{
    CListenerFactory& factory = GetListenerFactory();
    for (std::size_t i = 0; i < factory.GetCount(); ++i)
        if (auto* tracker = dynamic_cast<CListenerPTTSessionTracker*>(factory.GetPrototype(i)))
            return tracker;
    return nullptr;
}

} // namespace

TEST_F(CPttTest, FreshAndResetTrackersKnowNoKey)
{
    // Key 0 and the all-ones key stand beside an ordinary one, so neither end of the 32-bit range
    // may look learned in a fresh tracker.
    for (const std::uint32_t key : {0u, 7u, 0xFFFFFFFFu}) {
        EXPECT_EQ(m_tracker.LookupUplinkSourceAddress(key), -1) << key;
        EXPECT_EQ(m_tracker.LookupUplinkDestAddress(key), -1) << key;
    }
    // Reset is called here with nothing learned yet, and must leave the answer at -1.
    m_tracker.Reset(0);
    EXPECT_EQ(m_tracker.LookupUplinkSourceAddress(7), -1);

    Deliver(UplinkRegistration(7, kAddressP, kAddressQ));
    // Proves that the entry is in use before the reset. Without it, the undetermined result
    // expected at the end could also come from a registration that was not learned at all.
    ASSERT_EQ(RecordedDirection(GrePacket(7, kAddressP, kAddressQ)), kDirectionUplink);
    m_tracker.Reset(0);
    EXPECT_EQ(m_tracker.LookupUplinkSourceAddress(7), -1);
    EXPECT_EQ(m_tracker.LookupUplinkDestAddress(7), -1);
    // The same packet that resolved to uplink now makes the tracker write no direction, so
    // RecordedDirection falls back to undetermined.
    EXPECT_EQ(RecordedDirection(GrePacket(7, kAddressP, kAddressQ)), kDirectionUndetermined);
}

TEST_F(CPttTest, LaterRegistrationOverwritesEachEndOnItsOwn)
{
    Deliver(UplinkRegistration(7, kAddressP, kAddressQ));
    Deliver(UplinkRegistration(7, kAddressP2, kAddressQ2));
    EXPECT_EQ(m_tracker.LookupUplinkSourceAddress(7), kAddressP2);
    EXPECT_EQ(m_tracker.LookupUplinkDestAddress(7), kAddressQ2);
    // The pair P to Q is forgotten, not kept beside the new one: key 7 holds one source and one
    // destination.
    EXPECT_EQ(RecordedDirection(GrePacket(7, kAddressP, kAddressQ)), kDirectionUndetermined);
    EXPECT_EQ(RecordedDirection(GrePacket(7, kAddressP2, kAddressQ2)), kDirectionUplink);

    // A zero source leaves the learned source in place while the destination moves on.
    Deliver(With(UplinkRegistration(7, kAddressP, kAddressQ), {{kSourceUl, QelMakeU32(0)}}));
    // Session 7 now holds a mix, the source P2 of the second registration and the destination Q of
    // the third, because each end is stored separately.
    EXPECT_EQ(m_tracker.LookupUplinkSourceAddress(7), kAddressP2);
    EXPECT_EQ(m_tracker.LookupUplinkDestAddress(7), kAddressQ);
}

TEST_F(CPttTest, InitializeTakesPartAndKeepsLearnedEntries)
{
    Deliver(UplinkRegistration(7, kAddressP, kAddressQ));
    // Drops the writes of the registration, so the empty-log check below sees only what Initialize
    // does.
    m_state.Clear();
    EXPECT_TRUE(m_tracker.Initialize(&m_state));
    EXPECT_TRUE(m_state.WriteLog().empty());
    EXPECT_EQ(m_tracker.LookupUplinkSourceAddress(7), kAddressP);
    EXPECT_EQ(m_tracker.LookupUplinkDestAddress(7), kAddressQ);
}

TEST_F(CPttTest, ClonesLearnOnTheirOwn)
{
    CListenerPTTSessionTracker* prototype = FindPrototype();
    ASSERT_NE(prototype, nullptr);
    // The caller owns what Clone returns, hence the unique_ptr.
    const std::unique_ptr<IQelDataStateListener> first(prototype->Clone());
    const std::unique_ptr<IQelDataStateListener> second(prototype->Clone());
    // Load fills the state without running m_tracker, so the message reaches only the clone it is
    // handed to next.
    Load(UplinkRegistration(7, kAddressP, kAddressQ));
    first->OnMessage(&m_state);
    EXPECT_EQ(static_cast<CListenerPTTSessionTracker&>(*first).LookupUplinkSourceAddress(7), kAddressP);
    EXPECT_EQ(static_cast<CListenerPTTSessionTracker&>(*second).LookupUplinkSourceAddress(7), -1);
    // The prototype must stay empty as well, or later clones could start out with another
    // tracker's sessions.
    EXPECT_EQ(prototype->LookupUplinkSourceAddress(7), -1);
}

TEST(TrackerRequirements, OneRecordListsReadsAndWrites)
{
    CListenerPTTSessionTracker* prototype = FindPrototype();
    ASSERT_NE(prototype, nullptr);
    CListenerPTTSessionTracker instance;
    const ListenerRequirements* record = instance.GetRequirements(0);
    ASSERT_NE(record, nullptr);

    EXPECT_EQ(record->m_setInputs,
              Ids({kA11Type,  kPsi,      kDest,     kDestDl,     kDestUl,     kIpProtocol, kSource,
                   kSourceDl, kSourceUl, kDestPort, kUdpSession, kSourcePort, kGreKey,     kIndication,
                   kIpDir,    kNwDest,   kNwSource, kCallId,     kMethod,     kStatus}));
    EXPECT_EQ(record->m_setOutputs, Ids({kServSessId, kSessProt, kNewTask, kAppPort, kSipSessionId}));
    // The tracker's name list for GetValue2 has six entries, but the method and the CSeq occur
    // twice there, which leaves four IDs in the set.
    EXPECT_EQ(record->m_setGetValue2Inputs, Ids({kMethod, kStatus, kSipSessionId, kCseq}));
    // The direction is read and written but listed as an input only.
    EXPECT_EQ(record->m_setInputs.count(AttributeId(kIpDir)), 1u);
    EXPECT_EQ(record->m_setOutputs.count(AttributeId(kIpDir)), 0u);
    // Method and status stand in both input sets; these two are expected in the GetValue2 set
    // alone, although the session ID is also an output.
    for (const char* readOnlyThroughGetValue2 : {kCseq, kSipSessionId})
        EXPECT_EQ(record->m_setInputs.count(AttributeId(readOnlyThroughGetValue2)), 0u) << readOnlyThroughGetValue2;

    const std::unique_ptr<IQelDataStateListener> clone(prototype->Clone());
    // These compare pointers, not contents: another argument, the prototype and a clone must all
    // hand out the same record.
    EXPECT_EQ(instance.GetRequirements(1), record);
    EXPECT_EQ(prototype->GetRequirements(0), record);
    EXPECT_EQ(clone->GetRequirements(0), record);
    // The counts catch what the set comparisons cannot: if two names resolved to one ID, the
    // expected and the actual set would shrink alike and still be equal.
    EXPECT_EQ(record->m_setInputs.size(), 20u);
    EXPECT_EQ(record->m_setOutputs.size(), 5u);
    EXPECT_EQ(record->m_setGetValue2Inputs.size(), 4u);
}
