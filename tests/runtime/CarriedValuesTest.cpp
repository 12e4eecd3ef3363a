/*
 * Drives CCarriedValues through CDataState and checks which values an earlier message of a
 * dialogue leaves for the next one. A message goes through a fixed cycle: the state is cleared,
 * its Call-ID is put, SelectFor picks that dialogue's values, GetValue2 falls back on them, and
 * KeepFrom stores what the message leaves. The first fixture covers what is kept, under which
 * Call-ID and up to what size. The second covers how dialogues age out in two generations, by
 * count and by time.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "CCarriedValues.h"
#include "QelRetValAccess.h"

namespace {

constexpr std::int32_t kCallId = 1;
constexpr std::int32_t kMethod = 2;
constexpr std::int32_t kList = 3;
constexpr std::int32_t kNotCarried = 4;
constexpr std::int32_t kSession = 5; // a property of the dialogue

// The state holds a pointer to m_carried, so both live in the fixture and are linked once for the
// whole test. A Begin without End stands for a message that leaves nothing behind, which lets a
// test look at a dialogue without changing what it holds.
class CarriedValuesTest : public ::testing::Test {
protected:
    CarriedValuesTest() { m_state.SetCarriedValues(&m_carried); }

    // Starts a message holding the Call-ID record (none for a null text) and selects its dialogue.
    void Begin(const QelRetVal& callId)
    {
        m_state.Clear();
        if (callId.status != kQelStatusAbsent)
            m_state.Put(kCallId, 0, callId);
        // The selection reads the Call-ID from the state, so it has to come after the Put above.
        m_carried.SelectFor(m_state);
    }
    void Begin(const std::string& callId) { Begin(QelRetValAccess::MakeText(callId.data(), callId.size())); }
    void End() { m_carried.KeepFrom(m_state); }

    // What GetValue2 sees of an element, as a number, or -1 when absent.
    std::int64_t Carried(std::int32_t id, std::int32_t index = 0)
    {
        // The value -1 can mean absent because the tests store no negative numbers.
        const QelRetVal record = m_state.GetValue2(id, index, kQelBoundAll);
        return record.IsPresent() ? static_cast<std::int64_t>(record) : -1;
    }

    CDataState m_state;
    // kMethod is listed twice on purpose of coverage: a duplicate must still read back as one
    // value. kNotCarried is named as a property but not among the carried attributes, which alone
    // must not make it readable.
    CCarriedValues m_carried{kCallId, {kList, kMethod, kMethod, kSession}, {kSession, kNotCarried}};
};

TEST_F(CarriedValuesTest, LatestMessageOfTheSameCallIdIsCarriedWritesIncluded)
{
    Begin("a");
    m_state.Put(kMethod, 0, QelMakeU32(3));
    m_state.Put(kNotCarried, 0, QelMakeU32(9));
    End();
    Begin("b");
    EXPECT_EQ(Carried(kMethod), -1) << "another dialogue";
    // A value set by a write during the message is kept like one that was put as a record; the
    // later read of 8 under "b" shows it.
    m_state.SetValueU16(kMethod, 8, 0, kQelBoundAll, 0);
    End();

    Begin("a");
    EXPECT_EQ(Carried(kMethod), 3);
    EXPECT_EQ(Carried(kNotCarried), -1);
    EXPECT_EQ(m_state.GetValue(kMethod, 0, kQelBoundAll).status, kQelStatusAbsent) << "GetValue never carries";
    m_state.Put(kMethod, 0, QelMakeU32(4));
    EXPECT_EQ(Carried(kMethod), 4) << "the message's own record comes first";
    End();
    Begin("b");
    EXPECT_EQ(Carried(kMethod), 8);
    End(); // holds no method: the next message of "b" sees none, not the older value
    Begin("b");
    EXPECT_EQ(Carried(kMethod), -1);
    Begin("a");
    EXPECT_EQ(Carried(kMethod), 4);
}

TEST_F(CarriedValuesTest, OnlyAPresentTextCallIdUsesOrLeavesValues)
{
    Begin("a");
    m_state.Put(kMethod, 0, QelMakeU32(3));
    End();
    // The int32_t argument is a status, not a length: as a length, 1 would give the plain text "a"
    // and select the dialogue that holds 3.
    const QelRetVal notQualifying[] = {QelRetVal(), QelMakeU32(7), QelRetValAccess::MakeText("a", std::int32_t{1})};
    for (const QelRetVal& callId : notQualifying) {
        Begin(callId);
        EXPECT_EQ(Carried(kMethod), -1);
        // If any of these messages were stored under "a", the read after the loop would give 5
        // instead of 3.
        m_state.Put(kMethod, 0, QelMakeU32(5));
        End();
    }
    Begin("a");
    EXPECT_EQ(Carried(kMethod), 3);
    End();
    EXPECT_EQ(Carried(kMethod), -1) << "nothing is carried between messages";
}

TEST_F(CarriedValuesTest, ArraysKeepEveryElementAsTheyGrowAndShrink)
{
    // The lengths grow, shrink and grow again, and each value encodes its round. After the round
    // of 6, the round of 1 must give 100 at index 0 and nothing at index 1, where a stale element
    // would read 601.
    for (const std::int32_t length : {2, 6, 1, 9}) {
        Begin("a");
        for (std::int32_t index = 0; index < length; ++index)
            m_state.Put(kList, index, QelMakeU16(static_cast<std::uint16_t>(100 * length + index)));
        m_state.Put(kMethod, 0, QelMakeU32(static_cast<std::uint32_t>(length)));
        End();
        Begin("a");
        for (std::int32_t index = 0; index < length; ++index)
            EXPECT_EQ(Carried(kList, index), 100 * length + index) << length;
        EXPECT_EQ(Carried(kList, length), -1);
        EXPECT_EQ(Carried(kList, -1), -1);
        EXPECT_EQ(Carried(kMethod), length);
    }
}

TEST_F(CarriedValuesTest, AnArrayIsKeptUpToItsCap)
{
    const auto length = static_cast<std::int32_t>(kMaxCarriedElements + 5);
    Begin("a");
    for (std::int32_t index = 0; index < length; ++index)
        m_state.Put(kList, index, QelMakeU16(static_cast<std::uint16_t>(index)));
    End();
    Begin("a");
    const auto last = static_cast<std::int32_t>(kMaxCarriedElements) - 1;
    EXPECT_EQ(Carried(kList, last), last);
    EXPECT_EQ(Carried(kList, last + 1), -1) << "elements beyond the cap are not kept";
}

// A dialogue's property outlives the messages that do not hold it; other attributes do not.
TEST_F(CarriedValuesTest, APropertyReadsAsTheLatestValueAnyEarlierMessageHeld)
{
    Begin("a");
    m_state.Put(kSession, 0, QelMakeI64(7001));
    m_state.Put(kMethod, 0, QelMakeU32(3));
    End();
    Begin("a"); // holds neither
    EXPECT_EQ(Carried(kSession), 7001);
    EXPECT_EQ(Carried(kMethod), 3);
    End();
    Begin("a");
    EXPECT_EQ(Carried(kSession), 7001) << "kept past a message without it";
    EXPECT_EQ(Carried(kMethod), -1) << "the latest message held no method";
    EXPECT_EQ(Carried(kSession, 1), -1);
    // The state now has a record for the property, but its status is absent, so it must not
    // overwrite 7001 when the message ends.
    m_state.Put(kSession, 0, QelRetValAccess::MakeText("x", kQelStatusAbsent));
    End(); // a record marked absent is no value: the property stays
    Begin("a");
    EXPECT_EQ(Carried(kSession), 7001);
    m_state.Put(kSession, 0, QelMakeI64(7002));
    EXPECT_EQ(Carried(kSession), 7002) << "the message's own value comes first";
    End();
    Begin("a");
    EXPECT_EQ(Carried(kSession), 7002);
    Begin("b");
    EXPECT_EQ(Carried(kSession), -1) << "another dialogue";
    m_state.Put(kNotCarried, 0, QelMakeI64(1));
    End();
    Begin("b");
    EXPECT_EQ(Carried(kNotCarried), -1) << "a property is kept only when GetValue2 may ask for it";
}

TEST_F(CarriedValuesTest, ManyDialoguesAndLongCallIdsKeepTheirOwnValues)
{
    // The first round stores 3000 dialogues and the second reads each one back before storing it
    // again, so a mix-up between Call-IDs shows as a wrong number. Dialogue 0 has the long Call-ID
    // and the value 0, still distinct from -1.
    const std::string longCallId(100000, 'x');
    constexpr int kDialogues = 3000;
    for (int round = 0; round < 2; ++round) {
        for (int dialogue = 0; dialogue < kDialogues; ++dialogue) {
            Begin(dialogue == 0 ? longCallId : std::to_string(dialogue) + "@host");
            if (round == 1) {
                EXPECT_EQ(Carried(kMethod), dialogue) << dialogue;
            }
            m_state.Put(kMethod, 0, QelMakeU32(static_cast<std::uint32_t>(dialogue)));
            End();
        }
    }
}

TEST_F(CarriedValuesTest, ValuesGoUnderTheCallIdTheMessageEndsWithAndClearForgetsThem)
{
    Begin("a");
    m_state.Put(kMethod, 0, QelMakeU32(3));
    End();
    Begin("a");
    // A write that replaces the Call-ID moves what the message leaves to the new dialogue.
    m_state.Put(kCallId, 0, QelRetValAccess::MakeText("c"));
    m_state.Put(kMethod, 0, QelMakeU32(6));
    End();
    Begin("c");
    EXPECT_EQ(Carried(kMethod), 6);
    Begin("a");
    // The message that began as "a" ended as "c", so it left "a" untouched: neither 6 nor emptied.
    EXPECT_EQ(Carried(kMethod), 3);
    m_carried.Clear();
    // Clear also drops the values already selected for the message in progress, not just the
    // stored ones.
    EXPECT_EQ(Carried(kMethod), -1);
    Begin("a");
    EXPECT_EQ(Carried(kMethod), -1);
}

} // namespace

namespace {

// Dialogues age out in generations: by count (two per generation here) and by capture time.
class CarriedAgeingTest : public ::testing::Test {
protected:
    CarriedAgeingTest() { m_state.SetCarriedValues(&m_carried); }

    // Runs one whole message. The two reads sit between SelectFor and the Put, so m_seen and
    // m_seenSession hold what earlier messages left, not this message's own method.
    void Message(const std::string& callId, std::optional<std::uint32_t> method)
    {
        m_state.Clear();
        m_state.Put(kCallId, 0, QelRetValAccess::MakeText(callId.data(), callId.size()));
        m_carried.SelectFor(m_state);
        m_seen = m_state.GetValue2(kMethod, 0, kQelBoundAll);
        m_seenSession = m_state.GetValue2(kSession, 0, kQelBoundAll);
        if (method)
            m_state.Put(kMethod, 0, QelMakeU32(*method));
        m_carried.KeepFrom(m_state);
    }
    // Asking is itself a message: it takes the dialogue on into the current generation and,
    // holding no method, leaves none. A dialogue known only by its method is therefore remembered
    // once, and the order of these calls matters.
    bool Remembers(const std::string& callId)
    {
        Message(callId, std::nullopt); // keeps nothing new: the property, if any, stays
        return m_seen.IsPresent() || m_seenSession.IsPresent();
    }

    CDataState m_state;
    CCarriedValues m_carried{kCallId, {kMethod, kSession}, {kSession}, 4};
    QelRetVal m_seen;
    QelRetVal m_seenSession;
};

TEST_F(CarriedAgeingTest, AFullGenerationPushesTheOlderOneOut)
{
    Message("a", 1);
    Message("b", 2);
    Message("c", 3); // the first generation is full: a and b become the older one
    Message("a", 4); // a is taken on into the current generation
    EXPECT_EQ(static_cast<std::uint32_t>(m_seen), 1U);
    Message("d", 5); // full again: the older generation (b) is forgotten
    // After "d" the older generation is c and a, and the current one is d; only b was lost. The
    // count is read before the calls below, which are messages too.
    EXPECT_EQ(m_carried.Forgotten(), 1U);
    EXPECT_TRUE(Remembers("a"));
    EXPECT_TRUE(Remembers("c"));
    EXPECT_FALSE(Remembers("b"));
}

TEST_F(CarriedAgeingTest, IdleDialoguesGoAfterOneToTwoIdleTimes)
{
    constexpr std::int64_t kIdle = 10;
    m_carried.SetTime(0, kIdle);
    m_state.Clear();
    // Written out by hand because Message stores only a method, and this dialogue needs the
    // property.
    m_state.Put(kCallId, 0, QelRetValAccess::MakeText("s"));
    m_state.Put(kSession, 0, QelMakeI64(99));
    m_carried.SelectFor(m_state);
    m_carried.KeepFrom(m_state);
    Message("q", 1);
    // Only "s" is asked about here. Asking about "q" would renew it, and it could not then expire
    // at time 20.
    m_carried.SetTime(kIdle, kIdle); // a new generation: both are still there
    EXPECT_TRUE(Remembers("s")) << "taken on, with its session ID";
    EXPECT_EQ(static_cast<std::int64_t>(m_seenSession), 99);
    m_carried.SetTime(2 * kIdle, kIdle);
    EXPECT_FALSE(Remembers("q")) << "idle for two generations";
    EXPECT_TRUE(Remembers("s"));
    EXPECT_EQ(m_carried.Forgotten(), 1U);
}

} // namespace
