// What registrations teach the tracker, and how packets are classified by it.
#include "PttFixture.h"

namespace {

constexpr std::uint32_t kAddressP2 = 0x0B000001u;
constexpr std::uint32_t kAddressQ2 = 0x0B000002u;
constexpr std::uint32_t kElsewhere = 0x01020304u;
// 4294967297, whose low 32 bits are 1. A comparison cut to 32 bits would wrongly match it with
// network address 1.
constexpr std::int64_t kBeyond32Bits = (std::int64_t{1} << 32) + 1;
// What the lookups return for an end that was not learned.
constexpr std::int64_t kNone = -1;

// A UDP-carried registration message of session `key` with the given addresses, sent from `nwSource` to `nwDest`.
CFields Registration(std::uint8_t type, std::uint32_t key, std::uint32_t nwSource, std::uint32_t nwDest,
                     std::initializer_list<CField> addresses)
{
    // The registration's own address fields are separate from the network addresses of the packet
    // carrying it, so a case can make the two disagree.
    return With(With(UdpPacket(nwSource, nwDest), {{kA11Type, QelMakeU8(type)}, {kPsi, QelMakeU32(key)}}), addresses);
}

CField Address(const char* name, std::uint32_t address) { return {name, QelMakeU32(address)}; }

// A non-registration UDP packet with indication 9 that carries a PSI.
CFields PacketWithPsi(std::initializer_list<CField> extra)
{
    // Has a PSI and both uplink addresses, everything a registration needs except a registration
    // type. If the tracker learned from the PSI alone, the lookups would find P and Q.
    const CFields packet = With(Without(GrePacket(0, kAddressP, kAddressQ), {kGreKey}),
                                {{kPsi, QelMakeU32(7)}, Address(kSourceUl, kAddressP), Address(kDestUl, kAddressQ)});
    return With(packet, extra);
}

} // namespace

// A registration is learned from first and then classified by what it has just taught, so a single
// message is enough to get direction 1 or 2.
TEST_F(CPttTest, RegistrationsTeachTunnelEndsAndAreClassified)
{
    const std::uint32_t p = kAddressP;
    const std::uint32_t q = kAddressQ;
    // Types 1 and 21 name the ends in uplink terms. Types 3 and 20 name them in downlink terms, so
    // their source Q is stored as the uplink destination and their destination P as the uplink
    // source. The unspecific source and destination fields are used when the specific one is
    // absent; a specific field holding zero still counts as present and blocks the fallback.
    const struct {
        const char* m_what;
        CFields m_message;
        std::uint32_t m_key;
        // 1 is downlink, from the learned uplink destination to the uplink source; 2 is the
        // reverse; 3 means neither could be established. With one address at both ends both would
        // fit, and 1 is expected.
        std::uint8_t m_direction;
        // A zero or negative end is left unlearned while the other end is still stored, but a
        // missing field stops both from being stored. An address beyond 32 bits is stored whole,
        // although no network address matches it.
        std::int64_t m_uplinkSource;
        std::int64_t m_uplinkDest;
    } cases[] = {
        {"request", Registration(1, 7, p, q, {Address(kSourceUl, p), Address(kDestUl, q)}), 7, 2, p, q},
        {"acknowledge", Registration(21, 7, p, q, {Address(kSourceUl, p), Address(kDestUl, q)}), 7, 2, p, q},
        {"request retraced", Registration(1, 7, q, p, {Address(kSourceUl, p), Address(kDestUl, q)}), 7, 1, p, q},
        {"reply swaps the roles", Registration(3, 9, q, p, {Address(kSourceDl, q), Address(kDestDl, p)}), 9, 1, p, q},
        {"update swaps the roles", Registration(20, 9, p, q, {Address(kSourceDl, q), Address(kDestDl, p)}), 9, 2, p, q},
        {"uplink source falls back", Registration(1, 7, p, q, {Address(kSource, p), Address(kDestUl, q)}), 7, 2, p, q},
        {"uplink destination falls back", Registration(1, 7, p, q, {Address(kSourceUl, p), Address(kDest, q)}), 7, 2, p,
         q},
        {"downlink falls back on both", Registration(3, 9, q, p, {Address(kSource, q), Address(kDest, p)}), 9, 1, p, q},
        {"specific addresses win over the fallbacks",
         Registration(
             1, 7, p, q,
             {Address(kSourceUl, p), Address(kDestUl, q), Address(kSource, kElsewhere), Address(kDest, kElsewhere)}),
         7, 2, p, q},
        {"zero source does not fall back",
         Registration(1, 7, p, q, {Address(kSourceUl, 0), Address(kSource, p), Address(kDestUl, q)}), 7, 3, kNone, q},
        {"zero destination", Registration(1, 7, p, q, {Address(kSourceUl, p), Address(kDestUl, 0)}), 7, 3, p, kNone},
        // A zero end is neither learned nor matched, even by a packet from or to address zero.
        {"zero source sent from zero", Registration(1, 7, 0, q, {Address(kSourceUl, 0), Address(kDestUl, q)}), 7, 3,
         kNone, q},
        {"zero destination sent to zero", Registration(1, 7, p, 0, {Address(kSourceUl, p), Address(kDestUl, 0)}), 7, 3,
         p, kNone},
        {"negative source", Registration(1, 7, p, q, {{kSourceUl, QelMakeI64(-5)}, Address(kDestUl, q)}), 7, 3, kNone,
         q},
        {"no destination learns nothing", Registration(1, 7, p, q, {Address(kSourceUl, p)}), 7, 3, kNone, kNone},
        {"no source learns nothing", Registration(1, 7, p, q, {Address(kDestUl, q)}), 7, 3, kNone, kNone},
        {"source beyond 32 bits",
         Registration(1, 7, 1, q, {{kSourceUl, QelMakeI64(kBeyond32Bits)}, Address(kDestUl, q)}), 7, 3, kBeyond32Bits,
         q},
        {"one address at both ends", Registration(1, 7, p, p, {Address(kSourceUl, p), Address(kDestUl, p)}), 7, 1, p,
         p},
        {"no network source",
         Without(Registration(1, 7, p, q, {Address(kSourceUl, p), Address(kDestUl, q)}), {kNwSource}), 7, 3, p, q},
        {"no network destination",
         Without(Registration(1, 7, p, q, {Address(kSourceUl, p), Address(kDestUl, q)}), {kNwDest}), 7, 3, p, q},
        {"PSI read as unsigned",
         With(Registration(1, 0, p, q, {Address(kSourceUl, p), Address(kDestUl, q)}), {{kPsi, QelMakeI32(-1)}}),
         0xFFFFFFFFu, 2, p, q},
        {"PSI with message type 2", PacketWithPsi({{kA11Type, QelMakeU8(2)}}), 7, 3, kNone, kNone},
        {"PSI without message type", PacketWithPsi({}), 7, 3, kNone, kNone},
    };
    for (const auto& c : cases) {
        // Most cases reuse key 7, so ends learned by an earlier case would otherwise show up where
        // kNone is expected.
        m_tracker.Reset(0);
        // This has to come before the lookups, since handling the message is what stores the ends.
        EXPECT_EQ(RecordedDirection(c.m_message), c.m_direction) << c.m_what;
        EXPECT_EQ(m_tracker.LookupUplinkSourceAddress(c.m_key), c.m_uplinkSource) << c.m_what;
        EXPECT_EQ(m_tracker.LookupUplinkDestAddress(c.m_key), c.m_uplinkDest) << c.m_what;
    }
}

TEST_F(CPttTest, GreCarriedPacketsAreClassifiedByTheirSession)
{
    Deliver(UplinkRegistration(7, kAddressP, kAddressQ));
    // Teaches session 9 in downlink terms: source Q2 becomes the uplink destination and P2 the
    // uplink source. A packet from P2 to Q2 is therefore uplink.
    Deliver(Registration(3, 9, kAddressQ2, kAddressP2, {Address(kSourceDl, kAddressQ2), Address(kDestDl, kAddressP2)}));
    // Keys 11 and 12 each get one end, because the other is zero. Knowing half a session must not
    // be enough to classify its packets.
    Deliver(Registration(1, 11, kAddressP, kAddressQ, {Address(kSourceUl, kAddressP), Address(kDestUl, 0)}));
    Deliver(Registration(1, 12, kAddressP, kAddressQ, {Address(kSourceUl, 0), Address(kDestUl, kAddressQ)}));
    // Session 13 has 4294967297 as its source. The packets below use network address 1, which
    // equals its low 32 bits, and must still give 3.
    Deliver(Registration(1, 13, 1, kAddressQ, {{kSourceUl, QelMakeI64(kBeyond32Bits)}, Address(kDestUl, kAddressQ)}));

    // Both ends have to match. A packet from P to P gives 3 for session 7, because P is its uplink
    // source but not its destination. The signed case stores the same address bits as int32_t and
    // must still match. In the last case the PSI takes precedence, so the GRE key that would have
    // given 1 is not consulted.
    const struct {
        const char* m_what;
        CFields m_packet;
        std::uint8_t m_direction;
    } cases[] = {
        {"downlink", GrePacket(7, kAddressQ, kAddressP), 1},
        {"uplink", GrePacket(7, kAddressP, kAddressQ), 2},
        {"both at the source end", GrePacket(7, kAddressP, kAddressP), 3},
        {"foreign source", GrePacket(7, kElsewhere, kAddressQ), 3},
        {"foreign destination", GrePacket(7, kAddressP, kElsewhere), 3},
        {"no network source", Without(GrePacket(7, kAddressQ, kAddressP), {kNwSource}), 3},
        {"no network destination", Without(GrePacket(7, kAddressQ, kAddressP), {kNwDest}), 3},
        {"network addresses read as unsigned",
         With(GrePacket(7, 0, 0), {{kNwSource, QelMakeI32(static_cast<std::int32_t>(kAddressQ))},
                                   {kNwDest, QelMakeI32(static_cast<std::int32_t>(kAddressP))}}),
         1},
        {"learned from a reply, uplink", GrePacket(9, kAddressP2, kAddressQ2), 2},
        {"learned from a reply, downlink", GrePacket(9, kAddressQ2, kAddressP2), 1},
        {"unknown key", GrePacket(5, kAddressQ, kAddressP), 3},
        {"key with a source only", GrePacket(11, kAddressQ, kAddressP), 3},
        {"key with a destination only", GrePacket(12, kAddressQ, kAddressP), 3},
        {"address beyond 32 bits, towards it", GrePacket(13, kAddressQ, 1), 3},
        {"address beyond 32 bits, from it", GrePacket(13, 1, kAddressQ), 3},
        {"neither PSI nor GRE key", Without(GrePacket(7, kAddressQ, kAddressP), {kGreKey}), 3},
        {"a PSI hides the GRE key", With(GrePacket(7, kAddressQ, kAddressP), {{kPsi, QelMakeU32(7)}}), 3},
    };
    // There is no reset between packets, since they all rely on the five registrations above.
    for (const auto& c : cases)
        EXPECT_EQ(RecordedDirection(c.m_packet), c.m_direction) << c.m_what;
    // The non-registration with a PSI stored nothing.
    EXPECT_EQ(m_tracker.LookupUplinkSourceAddress(7), kAddressP);
    // The last packet carried PSI 7, so this would show any change it made to that session.
    EXPECT_EQ(m_tracker.LookupUplinkDestAddress(7), kAddressQ);
}
