// SIP session identification, driven through whole messages.
#include <cstring>
#include <limits>

#include "PttFixture.h"
#include "QelHostFunctions.h"

namespace {

// Needs more than 32 bits, so a narrower read would hand a different number to the generator.
constexpr std::int64_t kUdpSessionValue = 0x123456789ABCLL;
constexpr const char kCallIdText[] = "a84b4c76e66710@pc33.example.com";
// Upper half 5, lower half 0x10: adding a CSeq of 5 gives 0x0000000500000015 and leaves the upper
// half alone.
constexpr std::int64_t kHeldSessionId = 0x0000000500000010LL;

// Obtains the expected ID from the host function itself, so the tests check which arguments the
// tracker passes and not how an ID is formed. The length excludes the terminator, and callId must
// not be null.
std::int64_t Generated(std::int64_t udpSession, const char* callId)
{
    return KydIP_GenerateDataSessionID(udpSession, callId, static_cast<std::int32_t>(std::strlen(callId)), 16);
}

// An uplink response 200 to a method-3 request, with indication 7.
CFields DerivedSetup()
{
    // Meets each condition for a new task under indication 7: direction 2, method 3, status 200
    // and a CSeq. The cases change or remove mostly one field at a time, so a missing write points
    // to the condition that failed.
    return {{kIpProtocol, QelMakeU8(17)},
            {kIndication, QelMakeU16(7)},
            {kUdpSession, QelMakeI64(kUdpSessionValue)},
            {kCallId, QelRetValAccess::MakeText(kCallIdText)},
            {kSourcePort, QelMakeU16(kSourcePortValue)},
            {kDestPort, QelMakeU16(kDestPortValue)},
            {kIpDir, QelMakeU8(2)},
            {kMethod, QelMakeU32(3)},
            {kStatus, QelMakeU32(200)},
            {kCseq, QelMakeI32(5)}};
}

// The defaults give the accepted set-up with CSeq 5; the cases about sums pass their own ID and
// CSeq.
CFields HeldSetup(std::int64_t sessionId = kHeldSessionId, const QelRetVal& cseq = QelMakeI32(5))
{
    return HeldSipSetup(sessionId, cseq);
}

// The wrapping sum the tracker forms, kept free of signed overflow here too.
std::int64_t Plus(std::int64_t id, std::int64_t n)
{
    // Unsigned addition wraps modulo 2 to the 64th, where signed overflow would be undefined. A
    // negative n works as well: -1 becomes all ones, and adding that takes 1 away.
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(id) + static_cast<std::uint64_t>(n));
}

// Takes the first list by value, so shared prefixes such as `handled` stay unchanged from case to
// case.
std::vector<std::string> Concat(std::vector<std::string> first, const std::vector<std::string>& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// Under indication 7 the derived ID is written twice, first as the service session and then as the
// SIP session. Under indication 8 it is read from the SIP session attribute, and only the first of
// these writes is expected.
std::vector<std::string> SessionIds(std::int64_t id) { return {I64(kServSessId, id), I64(kSipSessionId, id)}; }

struct CCase {
    const char* m_what;
    CFields m_message;
    std::vector<std::string> m_writes;
};

} // namespace

TEST_F(CPttTest, DerivesSessionIdsFromTheCallId)
{
    // Teaches session 7 for the one case that leaves its direction to be resolved from a GRE key
    // and addresses.
    Deliver(UplinkRegistration(7, kAddressP, kAddressQ));
    const std::int64_t id = Generated(kUdpSessionValue, kCallIdText);
    // The ID expected when a Call-ID is present but supplies no text. That differs from an absent
    // Call-ID, for which no ID is written at all.
    const std::int64_t idWithoutText = Generated(kUdpSessionValue, "");
    const std::string prot = I16(kSessProt, 7);
    // Direction 2 is present: the destination port is the application's.
    const std::vector<std::string> handled = {prot, U16(kAppPort, kDestPortValue), prot};
    const CFields setup = DerivedSetup();
    // The session IDs need only the Call-ID and the UDP session; method, status, direction and
    // CSeq decide about the new task alone. A UDP session held as text counts as 0 and still
    // yields an ID. Direction 258 shows two readings in one message: its low byte 2 selects the
    // destination port, but as 32 bits it is not 2, so no new task follows. A direction resolved
    // during the same message does count, because it is recorded before the SIP step reads it.
    const CCase cases[] = {
        {"accepted uplink set-up", setup, Concat(Concat(handled, SessionIds(id)), {I64(kNewTask, Plus(id, 5))})},
        {"no Call-ID", Without(setup, {kCallId}), handled},
        {"no UDP session", Without(setup, {kUdpSession}), handled},
        {"Call-ID held as a number", With(setup, {{kCallId, QelMakeU32(5)}}),
         Concat(Concat(handled, SessionIds(idWithoutText)), {I64(kNewTask, Plus(idWithoutText, 5))})},
        {"Call-ID without characters", With(setup, {{kCallId, QelRetValAccess::MakeText(nullptr)}}),
         Concat(Concat(handled, SessionIds(idWithoutText)), {I64(kNewTask, Plus(idWithoutText, 5))})},
        {"UDP session held as text", With(setup, {{kUdpSession, QelRetValAccess::MakeText("99")}}),
         Concat(Concat(handled, SessionIds(Generated(0, kCallIdText))),
                {I64(kNewTask, Plus(Generated(0, kCallIdText), 5))})},
        {"method 1", With(setup, {{kMethod, QelMakeU32(1)}}), Concat(handled, SessionIds(id))},
        {"no method", Without(setup, {kMethod}), Concat(handled, SessionIds(id))},
        {"method held as text", With(setup, {{kMethod, QelRetValAccess::MakeText("3")}}),
         Concat(handled, SessionIds(id))},
        {"status 180", With(setup, {{kStatus, QelMakeU32(180)}}), Concat(handled, SessionIds(id))},
        {"no status", Without(setup, {kStatus}), Concat(handled, SessionIds(id))},
        {"downlink", With(setup, {{kIpDir, QelMakeU8(1)}}),
         Concat({prot, U16(kAppPort, kSourcePortValue), prot}, SessionIds(id))},
        // Message handling takes the direction as 8 bits, session identification as 32.
        {"direction 258", With(setup, {{kIpDir, QelMakeU32(258)}}), Concat(handled, SessionIds(id))},
        {"undetermined without direction", Without(setup, {kIpDir}), Concat({prot, prot}, SessionIds(id))},
        {"direction resolved uplink in the same message",
         With(Without(setup, {kIpDir}),
              {{kGreKey, QelMakeU32(7)}, {kNwSource, QelMakeU32(kAddressP)}, {kNwDest, QelMakeU32(kAddressQ)}}),
         Concat(Concat({prot, U8(kIpDir, 2), U16(kAppPort, kDestPortValue), prot}, SessionIds(id)),
                {I64(kNewTask, Plus(id, 5))})},
        {"no CSeq", Without(setup, {kCseq}), Concat(handled, SessionIds(id))},
        {"CSeq of all ones counts as -1", With(setup, {{kCseq, QelMakeU32(0xFFFFFFFFu)}}),
         Concat(Concat(handled, SessionIds(id)), {I64(kNewTask, Plus(id, -1))})},
    };
    for (const CCase& c : cases)
        EXPECT_EQ(Deliver(c.m_message), c.m_writes) << c.m_what;
}

TEST_F(CPttTest, TakesTheHeldSessionIdOfAnAcceptedSetup)
{
    // The two ends of the signed 64-bit range, for the case where adding 1 to the largest ID must
    // give the smallest.
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    const std::string prot = I16(kSessProt, 8);
    // The held set-up is a downlink message, so the source port is the application's here.
    const std::vector<std::string> handled = {prot, U16(kAppPort, kSourcePortValue), prot};
    // Takes the new-task value separately instead of adding inside, so each case states its sum
    // outright, including those that wrap.
    const auto accepted = [&](std::int64_t sessionId, std::int64_t newTask) {
        return Concat(handled, {I64(kServSessId, sessionId), I64(kNewTask, newTask)});
    };
    const CFields setup = HeldSetup();
    // Unlike under indication 7, a wrong method, a wrong status or a missing one suppresses the
    // session ID too; only a missing CSeq still lets it through. Direction 3 changes the port
    // writes but not the acceptance. 0x5FFFFFFFF plus 1 gives 0x600000000, so the sum must carry
    // across 32 bits. A session ID held as unsigned 0xFFFFFFFF stays positive when widened, while
    // a CSeq of the same bits counts as -1.
    const CCase cases[] = {
        {"accepted set-up", setup, accepted(kHeldSessionId, kHeldSessionId + 5)},
        {"direction 3",
         With(setup, {{kIpDir, QelMakeU8(3)}}),
         {prot, prot, I64(kServSessId, kHeldSessionId), I64(kNewTask, kHeldSessionId + 5)}},
        {"Call-ID and UDP session are not used",
         With(setup, {{kCallId, QelRetValAccess::MakeText(kCallIdText)}, {kUdpSession, QelMakeI64(kUdpSessionValue)}}),
         accepted(kHeldSessionId, kHeldSessionId + 5)},
        {"no session ID", Without(setup, {kSipSessionId}), handled},
        {"method 1", With(setup, {{kMethod, QelMakeU32(1)}}), handled},
        {"status 404", With(setup, {{kStatus, QelMakeU32(404)}}), handled},
        {"no status", Without(setup, {kStatus}), handled},
        {"no CSeq", Without(setup, {kCseq}), Concat(handled, {I64(kServSessId, kHeldSessionId)})},
        {"carry into the upper half", HeldSetup(0x00000005FFFFFFFFLL, QelMakeI32(1)),
         accepted(0x00000005FFFFFFFFLL, 0x0000000600000000LL)},
        {"CSeq of all ones counts as -1", HeldSetup(kHeldSessionId, QelMakeU32(0xFFFFFFFFu)),
         accepted(kHeldSessionId, kHeldSessionId - 1)},
        {"most negative CSeq", HeldSetup(0, QelMakeI32(std::numeric_limits<std::int32_t>::min())),
         accepted(0, std::numeric_limits<std::int32_t>::min())},
        {"sum wraps past the largest ID", HeldSetup(kMax, QelMakeI32(1)), accepted(kMax, kMin)},
        {"sum wraps past all ones", HeldSetup(-1, QelMakeI32(1)), accepted(-1, 0)},
        {"session ID held as unsigned 32 bits", With(setup, {{kSipSessionId, QelMakeU32(0xFFFFFFFFu)}}),
         accepted(0xFFFFFFFFLL, 0xFFFFFFFFLL + 5)},
        {"indication 9 ignores SIP",
         With(setup, {{kIndication, QelMakeU16(9)}}),
         {I16(kSessProt, 9), U16(kAppPort, kSourcePortValue), I16(kSessProt, 9)}},
    };
    for (const CCase& c : cases)
        EXPECT_EQ(Deliver(c.m_message), c.m_writes) << c.m_what;
}

// Values carried over by the host reach only the reads that may take them.
TEST_F(CPttTest, CarriedValuesServeOnlyTheirReads)
{
    const std::int64_t id = Generated(kUdpSessionValue, kCallIdText);
    // The derived set-up has direction 2, hence the destination port between the two records of
    // indication 7.
    const std::vector<std::string> derivedHandled = {I16(kSessProt, 7), U16(kAppPort, kDestPortValue),
                                                     I16(kSessProt, 7)};
    // Each case takes fields out of the message and offers the same attributes as carried values
    // instead. The writes then show whether the tracker's read reached them. Carried CSeq 6
    // instead of the usual 5 makes its origin visible in the sum. The status is the telling one:
    // under indication 7 a carried 200 is ignored and no new task follows, while under indication
    // 8 it is accepted. Direction, Call-ID and protocol must come from the message itself.
    const struct {
        const char* m_what;
        CFields m_message;
        CFields m_carried;
        std::vector<std::string> m_writes;
    } cases[] = {
        {"method and CSeq",
         Without(DerivedSetup(), {kMethod, kCseq}),
         {{kMethod, QelMakeU32(3)}, {kCseq, QelMakeI32(6)}},
         Concat(Concat(derivedHandled, SessionIds(id)), {I64(kNewTask, Plus(id, 6))})},
        {"status under indication 7",
         Without(DerivedSetup(), {kStatus}),
         {{kStatus, QelMakeU32(200)}},
         Concat(derivedHandled, SessionIds(id))},
        {"direction",
         Without(DerivedSetup(), {kIpDir}),
         {{kIpDir, QelMakeU8(2)}},
         Concat({I16(kSessProt, 7), I16(kSessProt, 7)}, SessionIds(id))},
        {"Call-ID",
         Without(DerivedSetup(), {kCallId}),
         {{kCallId, QelRetValAccess::MakeText(kCallIdText)}},
         derivedHandled},
        {"protocol", Without(DerivedSetup(), {kIpProtocol}), {{kIpProtocol, QelMakeU8(17)}}, {}},
        {"everything of indication 8",
         Without(HeldSetup(), {kMethod, kStatus, kSipSessionId, kCseq}),
         {{kMethod, QelMakeU32(3)},
          {kStatus, QelMakeU32(200)},
          {kSipSessionId, QelMakeI64(kHeldSessionId)},
          {kCseq, QelMakeI32(5)}},
         {I16(kSessProt, 8), U16(kAppPort, kSourcePortValue), I16(kSessProt, 8), I64(kServSessId, kHeldSessionId),
          I64(kNewTask, kHeldSessionId + 5)}},
    };
    for (const auto& c : cases) {
        // Must outlive the Deliver call, because the state is given its address and the tracker's
        // reads go through it.
        const CCarriedFields carried(c.m_carried);
        // Set before Deliver, whose Load clears the state; the cases that expect carried values
        // rely on this setting surviving that clear.
        m_state.SetCarriedValues(&carried);
        EXPECT_EQ(Deliver(c.m_message), c.m_writes) << c.m_what;
        // Detached before `carried` is destroyed at the end of the iteration, or the state would
        // be left pointing at a dead object.
        m_state.SetCarriedValues(nullptr);
    }
}
