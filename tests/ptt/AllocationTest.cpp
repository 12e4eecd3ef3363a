// Once a session is known, messages without text cost no heap allocation.
#include "HeapCounter.h"
#include "PttFixture.h"

namespace {

// Repeated deliveries let buffers and table entries reach their final size before anything is
// counted.
constexpr int kWarmUpRounds = 3;

} // namespace

TEST_F(CPttTest, SteadyStateMessagesWithoutTextAllocateNothing)
{
    // The network addresses run from Q to P, the downlink direction of session 7, which the
    // registration below teaches the tracker.
    const CFields held =
        With(HeldSipSetup(42, QelMakeI32(1)),
             {{kGreKey, QelMakeU32(7)}, {kNwSource, QelMakeU32(kAddressQ)}, {kNwDest, QelMakeU32(kAddressP)}});
    const struct {
        const char* m_what;
        CFields m_message;
    } cases[] = {
        {"GRE-carried indication 9", GrePacket(7, kAddressP, kAddressQ)},
        {"registration of a known session", UplinkRegistration(7, kAddressP, kAddressQ)},
        {"held SIP session set-up", held},
        {"derived SIP session, Call-ID held as a number",
         With(held, {{kIndication, QelMakeU16(7)}, {kUdpSession, QelMakeI64(99)}, {kCallId, QelMakeU32(5)}})},
    };
    Deliver(UplinkRegistration(7, kAddressP, kAddressQ));
    for (const auto& c : cases) {
        for (int round = 0; round < kWarmUpRounds; ++round)
            Deliver(c.m_message);
        // Loading happens before the counter exists, so the count covers OnMessage alone.
        Load(c.m_message);
        const CHeapCounter counter;
        m_tracker.OnMessage(&m_state);
        EXPECT_EQ(counter.Count(), 0u) << c.m_what;
        // Guards against an empty success: a message that was ignored would allocate nothing
        // either.
        EXPECT_FALSE(m_state.WriteLog().empty()) << c.m_what;
    }
}

// The counter does see the tracker's allocations: a new session needs table entries.
TEST_F(CPttTest, LearningANewSessionIsCounted)
{
    // Session 7 is learned first, leaving key 8 as the one unknown session in the measured call.
    Deliver(UplinkRegistration(7, kAddressP, kAddressQ));
    Load(UplinkRegistration(8, kAddressP, kAddressQ));
    const CHeapCounter counter;
    m_tracker.OnMessage(&m_state);
    EXPECT_GT(counter.Count(), 0u);
}
