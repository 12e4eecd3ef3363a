// Which messages the tracker handles, and how it records direction and application port.
#include "PttFixture.h"

namespace {

// The unnamed namespace keeps this type apart from the CCase of SipSessionTest.cpp, which can be
// linked into the same program.
struct CCase {
    const char* m_what;
    CFields m_message;
    // The expected writes in exact order; an empty list means the tracker must write nothing.
    std::vector<std::string> m_writes;
};

const CFields kPorts = {{kSourcePort, QelMakeU16(kSourcePortValue)}, {kDestPort, QelMakeU16(kDestPortValue)}};

// Ports are left out on purpose: the undetermined cases must get through without them.
CFields Udp(std::int16_t indication) { return {{kIpProtocol, QelMakeU8(17)}, {kIndication, QelMakeI16(indication)}}; }

// Appends without replacing, so the fields passed in must not hold ports already.
CFields WithPorts(CFields fields)
{
    fields.insert(fields.end(), kPorts.begin(), kPorts.end());
    return fields;
}

} // namespace

TEST_F(CPttTest, SelectsUdpPacketsAndA11Registrations)
{
    // A message is taken up when it has a protocol and is either UDP with an indication or an A11
    // registration of type 1, 3, 20 or 21. Over UDP, indication 5 with type 2 gives the single
    // write 5 and stops. With type 3 and direction 1 it goes on: first the source port as
    // application port, then 5 from SIP identification. Type 257 is 0x101, whose low byte is 1, so
    // it counts as a registration request.
    const CCase cases[] = {
        {"no protocol", Without(WithPorts(Udp(7)), {kIpProtocol}), {}},
        {"protocol 6 without A11 type",
         With(WithPorts(Udp(7)), {{kIpProtocol, QelMakeU8(6)}, {kIpDir, QelMakeU8(1)}}),
         {}},
        {"protocol 6 with A11 type 2", With(Udp(7), {{kIpProtocol, QelMakeU8(6)}, {kA11Type, QelMakeU8(2)}}), {}},
        {"protocol held as text", With(Udp(7), {{kIpProtocol, QelRetValAccess::MakeText("17")}}), {}},
        {"UDP without indication", With(WithPorts(Without(Udp(7), {kIndication})), {{kIpDir, QelMakeU8(1)}}), {}},
        {"indication 5 is recorded only", With(WithPorts(Udp(5)), {{kIpDir, QelMakeU8(1)}}), {I16(kSessProt, 5)}},
        {"indication held as text is recorded as 0",
         With(Udp(7), {{kIndication, QelRetValAccess::MakeText("7")}}),
         {I16(kSessProt, 0)}},
        {"indication as unsigned 16 bits reads signed",
         With(Udp(7), {{kIndication, QelMakeU16(0xFFFF)}}),
         {I16(kSessProt, -1)}},
        {"A11 type 2 over UDP is no registration",
         With(WithPorts(Udp(5)), {{kA11Type, QelMakeU8(2)}}),
         {I16(kSessProt, 5)}},
        // Undetermined direction: no port is needed, and SIP identification records the indication again.
        {"indication 7, undetermined", Udp(7), {I16(kSessProt, 7), I16(kSessProt, 7)}},
        {"indication 8, undetermined", Udp(8), {I16(kSessProt, 8), I16(kSessProt, 8)}},
        {"indication 9, undetermined", Udp(9), {I16(kSessProt, 9), I16(kSessProt, 9)}},
        {"indication 7 with direction 2",
         With(WithPorts(Udp(7)), {{kIpDir, QelMakeU8(2)}}),
         {I16(kSessProt, 7), U16(kAppPort, kDestPortValue), I16(kSessProt, 7)}},
        // Registrations go on whatever their protocol and indication, and record no indication here.
        {"registration over protocol 6",
         With(UplinkRegistration(7, kAddressP, kAddressQ), {{kIpProtocol, QelMakeU8(6)}}),
         {U8(kIpDir, 2), U16(kAppPort, kDestPortValue)}},
        {"registration reply with indication 5",
         WithPorts({{kIpProtocol, QelMakeU8(17)},
                    {kA11Type, QelMakeU8(3)},
                    {kIndication, QelMakeI16(5)},
                    {kIpDir, QelMakeU8(1)}}),
         {U16(kAppPort, kSourcePortValue), I16(kSessProt, 5)}},
        {"registration update without indication",
         WithPorts({{kIpProtocol, QelMakeU8(17)}, {kA11Type, QelMakeU8(20)}, {kIpDir, QelMakeU8(2)}}),
         {U16(kAppPort, kDestPortValue)}},
        {"registration acknowledge over protocol 6",
         WithPorts({{kIpProtocol, QelMakeU8(6)}, {kA11Type, QelMakeU8(21)}, {kIpDir, QelMakeU8(1)}}),
         {U16(kAppPort, kSourcePortValue)}},
        // Only UDP goes on to SIP identification, which records the indication.
        {"registration over protocol 6 with indication 7",
         WithPorts({{kIpProtocol, QelMakeU8(6)},
                    {kA11Type, QelMakeU8(21)},
                    {kIndication, QelMakeI16(7)},
                    {kIpDir, QelMakeU8(1)}}),
         {U16(kAppPort, kSourcePortValue)}},
        {"A11 type taken as 8 bits (257 is 1)",
         WithPorts({{kIpProtocol, QelMakeU8(6)}, {kA11Type, QelMakeU16(257)}, {kIpDir, QelMakeU8(1)}}),
         {U16(kAppPort, kSourcePortValue)}},
    };
    for (const CCase& c : cases) {
        // A new tracker for each case, because the case built on UplinkRegistration teaches
        // session 7 and must not influence the ones after it. The data state can be shared, as
        // Load clears it.
        CListenerPTTSessionTracker fresh;
        Load(c.m_message);
        fresh.OnMessage(&m_state);
        EXPECT_EQ(Describe(m_state.WriteLog()), c.m_writes) << c.m_what;
    }
}

// The message carries the key and both ends, yet nothing is learned: the protocol check comes
// before the learning.
TEST_F(CPttTest, RegistrationWithoutProtocolTeachesNothing)
{
    EXPECT_TRUE(Deliver(Without(UplinkRegistration(7, kAddressP, kAddressQ), {kIpProtocol})).empty());
    EXPECT_EQ(m_tracker.LookupUplinkSourceAddress(7), -1);
    EXPECT_EQ(m_tracker.LookupUplinkDestAddress(7), -1);
}

TEST_F(CPttTest, RecordsDirectionAndApplicationPort)
{
    // Session 7 runs uplink from P to Q.
    Deliver(UplinkRegistration(7, kAddressP, kAddressQ));
    // Matches the learned pair as it stands, which means uplink; the next message has the ends
    // swapped, which means downlink.
    const CFields uplink = GrePacket(7, kAddressP, kAddressQ);
    const CFields downlink = GrePacket(7, kAddressQ, kAddressP);
    // The source fits the uplink and the destination fits the downlink, but neither direction fits
    // on both ends, so it stays open.
    const CFields undetermined = GrePacket(7, kAddressP, kAddressP);
    // Expected twice in a complete run: once when the message is taken up and once from SIP
    // identification. A single occurrence in a case below shows that handling stopped in between.
    const std::string prot = I16(kSessProt, 9);
    // The application's port is the source port on the downlink (direction 1) and the destination
    // port on the uplink (direction 2).
    const std::string sourcePort = U16(kAppPort, kSourcePortValue);
    const std::string destPort = U16(kAppPort, kDestPortValue);
    // A resolved direction is written before the ports are checked, so a missing port still leaves
    // the direction in the log but ends the handling there. A direction already present is used as
    // it is and not written again, even if the addresses say otherwise. It needs both ports, even
    // the one it does not record and even for direction 3, which records none. 258 is 0x102 and
    // its low byte is 2, so the destination port is taken; a signed -1 as port reads as 0xFFFF.
    const CCase cases[] = {
        {"resolved uplink", uplink, {prot, U8(kIpDir, 2), destPort, prot}},
        {"resolved downlink", downlink, {prot, U8(kIpDir, 1), sourcePort, prot}},
        {"undetermined needs no ports", Without(undetermined, {kSourcePort, kDestPort}), {prot, prot}},
        {"resolved downlink without destination port", Without(downlink, {kDestPort}), {prot, U8(kIpDir, 1)}},
        {"resolved uplink without source port", Without(uplink, {kSourcePort}), {prot, U8(kIpDir, 2)}},
        {"present 1 wins over resolved uplink", With(uplink, {{kIpDir, QelMakeU8(1)}}), {prot, sourcePort, prot}},
        {"present 2 on undetermined", With(undetermined, {{kIpDir, QelMakeU8(2)}}), {prot, destPort, prot}},
        {"present 3 records no port", With(uplink, {{kIpDir, QelMakeU8(3)}}), {prot, prot}},
        {"present 3 still needs both ports", Without(With(uplink, {{kIpDir, QelMakeU8(3)}}), {kDestPort}), {prot}},
        {"present 1 without destination port", Without(With(uplink, {{kIpDir, QelMakeU8(1)}}), {kDestPort}), {prot}},
        {"present 2 without source port", Without(With(uplink, {{kIpDir, QelMakeU8(2)}}), {kSourcePort}), {prot}},
        {"present direction taken as 8 bits (258 is 2)",
         With(undetermined, {{kIpDir, QelMakeU32(258)}}),
         {prot, destPort, prot}},
        {"port read as unsigned",
         With(downlink, {{kSourcePort, QelMakeI16(-1)}}),
         {prot, U8(kIpDir, 1), U16(kAppPort, 0xFFFF), prot}},
    };
    // Runs on the fixture's own tracker, which must keep what the registration above taught it.
    // None of the cases carries a PSI, so their order does not matter.
    for (const CCase& c : cases)
        EXPECT_EQ(Deliver(c.m_message), c.m_writes) << c.m_what;
}
