/*
 * Checks the decoder from captured frames to message attributes and outcome counters.
 * ExampleCallTest decodes the example call once and shares that run among its tests, while the
 * FrameDecoder tests decode other captures or use other options. DamagedCaptureTest compares a
 * table of captures with their full set of counters. FrameByFrameTest hands single frames to one
 * decoder, so that a test can shorten or leave out some of them and see what the decoder still
 * holds.
 */
#include <gtest/gtest.h>

#include <set>

#include "CFrameDecoder.h"
#include "DecodeTestSupport.h"
#include "link/LinkLayer.h"

namespace {

constexpr std::int64_t kPcf = 0xC0A80A02;       // 192.168.10.2
constexpr std::int64_t kPdsn = 0xC0A81401;      // 192.168.20.1
constexpr std::int64_t kMobile = 0x0A400C22;    // 10.64.12.34
constexpr std::int64_t kPttServer = 0x0AC8000F; // 10.200.0.15
constexpr std::int64_t kGreKey = 0x1A2B3C4D;
const std::string kExample = ExampleFile("ptt-call.pcap");

// Tests compare the whole map, so an outcome that was not expected fails them just as a wrong
// count does.
std::map<std::string, std::uint64_t> OutcomesOf(const CDecodeCounters& counters)
{
    std::map<std::string, std::uint64_t> outcomes;
    counters.ForEachOutcome([&](const char* name, std::uint64_t count) { outcomes[name] = count; });
    return outcomes;
}

// The message's attributes without its frame number.
std::string Attributes(const CTestMessage& message)
{
    // Describe writes the colon right after the frame number, so the first colon is where the
    // attributes start, even if a later text value holds one: "frame 1: a=2" gives ": a=2".
    const std::string described = message.Describe();
    return described.substr(described.find(':'));
}

// The run is static and filled once before the first test of the suite. Tests must only read it,
// as they all see the same messages.
class ExampleCallTest : public testing::Test {
protected:
    static void SetUpTestSuite() { s_run = DecodeCapture(kExample); }
    // The size check does not stop the test, but at(0) throws when the frame gave no message,
    // which GoogleTest reports as a failure. The returned reference points into s_run and outlives
    // the local list of pointers.
    static const CTestMessage& Only(std::uint64_t frame)
    {
        const auto messages = s_run.OfFrame(frame);
        EXPECT_EQ(messages.size(), 1U) << "frame " << frame;
        return *messages.at(0);
    }
    static CDecodeRun s_run;
};

CDecodeRun ExampleCallTest::s_run;

TEST_F(ExampleCallTest, OneMessagePerFrameAndOnlyTheLcpFrameAndTheHeldPartCounted)
{
    ASSERT_FALSE(s_run.m_failed) << s_run.m_error;
    EXPECT_EQ(s_run.m_counters.m_frames, 12U);
    EXPECT_EQ(s_run.m_counters.m_messages, 12U);
    for (std::uint64_t frame = 1; frame <= 12; ++frame)
        EXPECT_EQ(s_run.OfFrame(frame).size(), 1U) << frame;
    // Frame 6 holds the first part of the PPP frame that frame 7 completes.
    EXPECT_EQ(OutcomesOf(s_run.m_counters),
              (std::map<std::string, std::uint64_t>{{"ppp-not-ipv4", 1}, {"ppp-frame-held", 1}}));
    // The LCP frame and the held first part each have an outcome against them, which leaves 12 - 2
    // = 10.
    EXPECT_EQ(s_run.m_counters.m_decoded, 10U);
}

TEST_F(ExampleCallTest, ValueKindsOfEveryAttribute)
{
    // Kinds need their own test because Number widens every numeric kind to the same type: a port
    // stored as UInt32 instead of UInt16 would still pass the value comparisons. A new attribute
    // that appears in the example must be added here.
    const std::map<std::string, std::uint32_t> kinds = {
        {DecodeAttributeName(EDecodeAttribute::kNwSourceAddress), kQelTypeUInt32},
        {DecodeAttributeName(EDecodeAttribute::kNwDestAddress), kQelTypeUInt32},
        {DecodeAttributeName(EDecodeAttribute::kIpProtocol), kQelTypeUInt8},
        {DecodeAttributeName(EDecodeAttribute::kIpSourceAddress), kQelTypeUInt32},
        {DecodeAttributeName(EDecodeAttribute::kIpDestAddress), kQelTypeUInt32},
        {DecodeAttributeName(EDecodeAttribute::kIpTotalLength), kQelTypeUInt16},
        {DecodeAttributeName(EDecodeAttribute::kUdpSourcePort), kQelTypeUInt16},
        {DecodeAttributeName(EDecodeAttribute::kUdpDestPort), kQelTypeUInt16},
        {DecodeAttributeName(EDecodeAttribute::kUdpSession), kQelTypeInt64},
        {DecodeAttributeName(EDecodeAttribute::kIndication), kQelTypeInt16},
        {DecodeAttributeName(EDecodeAttribute::kA11MessageType), kQelTypeUInt8},
        {DecodeAttributeName(EDecodeAttribute::kA11Psi), kQelTypeUInt32},
        {DecodeAttributeName(EDecodeAttribute::kA11Lifetime), kQelTypeUInt16},
        {DecodeAttributeName(EDecodeAttribute::kA11ReplyCode), kQelTypeUInt8},
        {DecodeAttributeName(EDecodeAttribute::kA11Subscriber), kQelTypeText},
        {DecodeAttributeName(EDecodeAttribute::kIpSourceAddressUl), kQelTypeUInt32},
        {DecodeAttributeName(EDecodeAttribute::kIpDestAddressUl), kQelTypeUInt32},
        {DecodeAttributeName(EDecodeAttribute::kIpSourceAddressDl), kQelTypeUInt32},
        {DecodeAttributeName(EDecodeAttribute::kIpDestAddressDl), kQelTypeUInt32},
        {DecodeAttributeName(EDecodeAttribute::kGreKey), kQelTypeUInt32},
        {DecodeAttributeName(EDecodeAttribute::kSipCallId), kQelTypeText},
        {DecodeAttributeName(EDecodeAttribute::kSipCSeq), kQelTypeUInt32},
        {DecodeAttributeName(EDecodeAttribute::kSipMethod), kQelTypeUInt32},
        {DecodeAttributeName(EDecodeAttribute::kSipStatusCode), kQelTypeUInt32},
        {DecodeAttributeName(EDecodeAttribute::kSipFrom), kQelTypeText},
        {DecodeAttributeName(EDecodeAttribute::kSipTo), kQelTypeText},
        {DecodeAttributeName(EDecodeAttribute::kSipReason), kQelTypeText},
    };
    std::set<std::string> seen;
    for (const CTestMessage& message : s_run.m_messages)
        for (const auto& entry : message.m_values) {
            // Ends the test at a name missing from the table, before the lookup with at() below
            // would throw.
            ASSERT_EQ(kinds.count(entry.first), 1U) << entry.first;
            EXPECT_EQ(entry.second.m_typeCode, kinds.at(entry.first)) << entry.first;
            seen.insert(entry.first);
        }
    // The example's call is cleared without a Reason header.
    EXPECT_EQ(seen.count(DecodeAttributeName(EDecodeAttribute::kSipReason)), 0U);
    // Each name in seen is also in the table, so a size one short, with the Reason attribute
    // absent, proves that the rest all appeared: 26 + 1 = 27.
    EXPECT_EQ(seen.size() + 1, kinds.size()) << "the example shows every other attribute";
}

// One registration message of the example. The direction decides which tunnel end is the source
// and whether the Ul or the Dl address attributes must be present.
struct CA11Case {
    std::uint64_t m_frame;
    std::int64_t m_type;
    bool m_uplink; // PCF to PDSN
};

TEST_F(ExampleCallTest, RegistrationMessagesCarryTheirTunnelEnds)
{
    // Frame 2, for example, goes downlink: its source must be kPdsn, the Dl pair must hold kPdsn
    // and kPcf, and the Ul pair must be absent.
    const CA11Case cases[] = {{1, 1, true}, {2, 3, false}, {11, 20, false}, {12, 21, true}};
    for (const CA11Case& c : cases) {
        const CTestMessage& message = Only(c.m_frame);
        SCOPED_TRACE(message.Describe());
        EXPECT_EQ(message.Number(DecodeAttributeName(EDecodeAttribute::kA11MessageType)), c.m_type);
        EXPECT_EQ(message.Number(DecodeAttributeName(EDecodeAttribute::kA11Psi)), kGreKey);
        const std::int64_t source = c.m_uplink ? kPcf : kPdsn;
        const std::int64_t destination = c.m_uplink ? kPdsn : kPcf;
        EXPECT_EQ(message.Number(DecodeAttributeName(EDecodeAttribute::kNwSourceAddress)), source);
        EXPECT_EQ(message.Number(DecodeAttributeName(EDecodeAttribute::kIpSourceAddress)), source);
        EXPECT_EQ(message.Number(c.m_uplink ? DecodeAttributeName(EDecodeAttribute::kIpSourceAddressUl)
                                            : DecodeAttributeName(EDecodeAttribute::kIpSourceAddressDl)),
                  source);
        EXPECT_EQ(message.Number(c.m_uplink ? DecodeAttributeName(EDecodeAttribute::kIpDestAddressUl)
                                            : DecodeAttributeName(EDecodeAttribute::kIpDestAddressDl)),
                  destination);
        EXPECT_FALSE(message.Has(c.m_uplink ? DecodeAttributeName(EDecodeAttribute::kIpSourceAddressDl)
                                            : DecodeAttributeName(EDecodeAttribute::kIpSourceAddressUl)));
        EXPECT_FALSE(message.Has(c.m_uplink ? DecodeAttributeName(EDecodeAttribute::kIpDestAddressDl)
                                            : DecodeAttributeName(EDecodeAttribute::kIpDestAddressUl)));
        EXPECT_EQ(message.Number(DecodeAttributeName(EDecodeAttribute::kIndication)), 0);
        // The PSI has the same number as the tunnel's GRE key, but these are UDP messages without
        // a GRE header, so the number must not appear as a GRE key as well.
        EXPECT_FALSE(message.Has(DecodeAttributeName(EDecodeAttribute::kGreKey)));
    }
}

TEST_F(ExampleCallTest, TunnelFramesWithoutAnInnerPacketCarryTheOuterAttributes)
{
    for (const std::uint64_t frame : {3, 6}) { // LCP, and the first half of a split frame
        const CTestMessage& message = Only(frame);
        SCOPED_TRACE(message.Describe());
        EXPECT_EQ(message.Number(DecodeAttributeName(EDecodeAttribute::kNwSourceAddress)), kPcf);
        EXPECT_EQ(message.Number(DecodeAttributeName(EDecodeAttribute::kGreKey)), kGreKey);
        // 47 is the IP protocol number of GRE. With no inner packet to report, the IP attributes
        // describe the tunnel packet itself.
        EXPECT_EQ(message.Number(DecodeAttributeName(EDecodeAttribute::kIpProtocol)), 47);
        EXPECT_EQ(message.Number(DecodeAttributeName(EDecodeAttribute::kIpSourceAddress)), kPcf);
        EXPECT_EQ(message.Number(DecodeAttributeName(EDecodeAttribute::kIpDestAddress)), kPdsn);
        EXPECT_EQ(message.Number(DecodeAttributeName(EDecodeAttribute::kIpTotalLength)), frame == 3 ? 56 : 309);
        // Six attributes are checked by name above and the count leaves room for one more, so a
        // message that also carried a set of inner UDP or SIP attributes would fail here.
        EXPECT_EQ(message.m_values.size(), 7U);
    }
}

TEST_F(ExampleCallTest, SplitFrameIsDeliveredWithItsSecondPart)
{
    const CTestMessage& message = Only(7);
    SCOPED_TRACE(message.Describe());
    // The network address stays that of the tunnel, while the IP addresses below are those of the
    // inner packet. In a frame without an inner packet both come from the outer header.
    EXPECT_EQ(message.Number(DecodeAttributeName(EDecodeAttribute::kNwSourceAddress)), kPcf);
    EXPECT_EQ(message.Number(DecodeAttributeName(EDecodeAttribute::kIpSourceAddress)), kMobile);
    EXPECT_EQ(message.Number(DecodeAttributeName(EDecodeAttribute::kIpDestAddress)), kPttServer);
    EXPECT_EQ(message.Number(DecodeAttributeName(EDecodeAttribute::kSipStatusCode)), 200);
    // A SIP response has no method in its first line; its CSeq header names the method of the
    // request it answers. The expected code is the same as for the request in frame 4.
    EXPECT_EQ(message.Number(DecodeAttributeName(EDecodeAttribute::kSipMethod)), 3);
    EXPECT_EQ(message.Number(DecodeAttributeName(EDecodeAttribute::kSipCSeq)), 1);
    EXPECT_EQ(message.Text(DecodeAttributeName(EDecodeAttribute::kSipCallId)), "1-8092@10.200.0.15");
}

TEST_F(ExampleCallTest, BothDirectionsOfTheSipFlowShareOneSession)
{
    // A set keeps distinct values, so one entry after six frames means that requests and responses
    // gave the same session number, whichever end sent them.
    std::set<std::int64_t> sessions;
    for (const std::uint64_t frame : {4, 5, 7, 8, 9, 10}) {
        const CTestMessage& message = Only(frame);
        EXPECT_EQ(message.Number(DecodeAttributeName(EDecodeAttribute::kIndication)), 7) << message.Describe();
        sessions.insert(*message.Number(DecodeAttributeName(EDecodeAttribute::kUdpSession)));
    }
    EXPECT_EQ(sessions.size(), 1U);
    EXPECT_NE(Only(1).Number(DecodeAttributeName(EDecodeAttribute::kUdpSession)), *sessions.begin());
}

TEST(FrameDecoder, MappedPortsGiveTheirCodeAndSignallingStillDecodesSip)
{
    // Without a mapping, frame 4 has code 7 and frame 1 has code 0. Here they become 8 and 9, and
    // code 8 must leave SIP decoding on.
    CDecoderOptions options;
    ASSERT_TRUE(options.m_indications.AddMapping("5061=8"));
    ASSERT_TRUE(options.m_indications.AddMapping("699=9"));
    const CDecodeRun run = DecodeCapture(kExample, options);
    const CTestMessage& invite = *run.OfFrame(4).at(0);
    EXPECT_EQ(invite.Number(DecodeAttributeName(EDecodeAttribute::kIndication)), 8);
    EXPECT_EQ(invite.Text(DecodeAttributeName(EDecodeAttribute::kSipCallId)), "1-8092@10.200.0.15");
    EXPECT_EQ(invite.Number(DecodeAttributeName(EDecodeAttribute::kSipMethod)), 3);
    EXPECT_EQ(run.OfFrame(1).at(0)->Number(DecodeAttributeName(EDecodeAttribute::kIndication)), 9);
}

TEST(FrameDecoder, MediaMappedPortDecodesNoSip)
{
    CDecoderOptions options;
    // The same frame 4 also answers to a mapping of port 5060, so either of its two ports can
    // select the code. With code 9 its SIP text is left unread, though the packet is unchanged.
    ASSERT_TRUE(options.m_indications.AddMapping("5060=9"));
    const CDecodeRun run = DecodeCapture(kExample, options);
    const CTestMessage& invite = *run.OfFrame(4).at(0);
    EXPECT_EQ(invite.Number(DecodeAttributeName(EDecodeAttribute::kIndication)), 9);
    EXPECT_FALSE(invite.Has(DecodeAttributeName(EDecodeAttribute::kSipCallId)));
    EXPECT_FALSE(invite.Has(DecodeAttributeName(EDecodeAttribute::kSipMethod)));
}

TEST(FrameDecoder, PcapngReadsLikePcap)
{
    const CDecodeRun pcap = DecodeCapture(kExample);
    const CDecodeRun pcapng = DecodeCapture(DataFile("ptt-call.pcapng"));
    ASSERT_FALSE(pcapng.m_failed) << pcapng.m_error;
    ASSERT_EQ(pcapng.m_messages.size(), pcap.m_messages.size());
    // Describe includes the frame number, so this compares the numbering of the two formats as
    // well as the attribute values.
    for (std::size_t i = 0; i < pcap.m_messages.size(); ++i)
        EXPECT_EQ(pcapng.m_messages[i].Describe(), pcap.m_messages[i].Describe());
}

TEST(FrameDecoder, EveryLinkTypeGivesTheSameRegistrationRequest)
{
    const CDecodeRun example = DecodeCapture(kExample);
    // The frame number is cut off because each message of the files below is compared with frame 1
    // of the example, wherever it stands in its own file.
    const std::string expected = Attributes(*example.OfFrame(1).at(0));
    for (const char* file :
         {"link-raw.pcap", "link-null.pcap", "link-loop.pcap", "link-sll.pcap", "link-sll2.pcap", "link-vlan.pcap"}) {
        const CDecodeRun run = DecodeCapture(DataFile(file));
        ASSERT_FALSE(run.m_messages.empty()) << file << ": " << run.m_error;
        for (const CTestMessage& message : run.m_messages)
            EXPECT_EQ(Attributes(message), expected) << file;
    }
}

// One capture with the FCS setting to decode it with and all that must come out. m_outcomes is the
// complete set of counters, so an empty map means that nothing was counted. m_messages can exceed
// the number of frames, as one packet may complete several PPP frames.
struct CCaptureCase {
    const char* m_name;
    const char* m_file;
    EPppFcs m_fcs;
    std::size_t m_messages;
    std::map<std::string, std::uint64_t> m_outcomes;
    std::uint64_t m_decoded; // frames with nothing counted against them
};

class DamagedCaptureTest : public testing::TestWithParam<CCaptureCase> {};

// Every frame gives at least one message and every loss shows in the counters.
TEST_P(DamagedCaptureTest, CountsEveryOutcome)
{
    const CCaptureCase& c = GetParam();
    CDecoderOptions options;
    options.m_pppFcs = c.m_fcs;
    const CDecodeRun run = DecodeCapture(DataFile(c.m_file), options);
    ASSERT_FALSE(run.m_failed) << run.m_error;
    EXPECT_EQ(run.m_messages.size(), c.m_messages);
    EXPECT_EQ(run.m_counters.m_messages, c.m_messages);
    // The totals alone could hide a lost frame behind one that gave two messages, so each frame is
    // looked up by its number.
    for (std::uint64_t frame = 1; frame <= run.m_counters.m_frames; ++frame)
        EXPECT_FALSE(run.OfFrame(frame).empty()) << "frame " << frame;
    EXPECT_EQ(OutcomesOf(run.m_counters), c.m_outcomes);
    EXPECT_EQ(run.m_counters.m_decoded, c.m_decoded);
}

// Outcomes need not add up to the frames, since one frame can count under several and Finish adds
// more. In Ipv4Fragments, 10 fragments and 6 decoded frames make the 16, and the 2 overlaps and 1
// incomplete datagram come on top. BadFcs and BadFcsUnchecked read the same file: without the
// check the bad frame is delivered too, giving 3 messages instead of 2.
const CCaptureCase kCaptureCases[] = {
    {"BadFcs", "bad-fcs.pcap", EPppFcs::kFcs16, 2, {{"ppp-bad-fcs", 2}}, 0},
    {"BadFcsUnchecked", "bad-fcs.pcap", EPppFcs::kNone, 3, {}, 2},
    {"BadEscape", "bad-escape.pcap", EPppFcs::kFcs16, 1, {{"ppp-bad-escape", 1}}, 0},
    {"ShortA11", "short-a11.pcap", EPppFcs::kFcs16, 3, {{"a11-short-header", 3}}, 0},
    {"A11ExtensionOverrun", "a11-extension-overrun.pcap", EPppFcs::kFcs16, 3, {{"a11-extension-overrun", 3}}, 0},
    {"GreUnknown", "gre-unknown.pcap", EPppFcs::kFcs16, 4, {{"gre-unknown-flags", 3}, {"gre-unknown-protocol", 1}}, 0},
    {"GreVariants", "gre-variants.pcap", EPppFcs::kFcs16, 5, {}, 4},
    {"NonIpv4", "non-ipv4.pcap", EPppFcs::kFcs16, 4, {{"not-ipv4", 4}}, 0},
    // Two fragments of different datagrams, neither complete: held, then given up at the end.
    {"Ipv4Damaged",
     "ipv4-damaged.pcap",
     EPppFcs::kFcs16,
     4,
     {{"ipv4-fragment", 2}, {"ipv4-fragment-incomplete", 2}, {"ipv4-truncated", 1}, {"ipv4-bad-header", 1}},
     0},
    // Fragments held until their datagram completes; a duplicate and an overlap; one datagram never completes.
    {"Ipv4Fragments",
     "ipv4-fragments.pcap",
     EPppFcs::kFcs16,
     16,
     {{"ipv4-fragment", 10}, {"ipv4-fragment-overlap", 2}, {"ipv4-fragment-incomplete", 1}},
     6},
    {"InnerIpv4Fragments",
     "inner-ipv4-fragments.pcap",
     EPppFcs::kFcs16,
     16,
     {{"inner-ipv4-fragment", 9}, {"inner-ipv4-fragment-overlap", 2}, {"inner-ipv4-fragment-incomplete", 1}},
     7},
    // Two SIP messages split over two TCP segments each: both segments of each counted.
    {"SipOverTcp", "sip-tcp.pcap", EPppFcs::kFcs16, 8, {{"tcp-sip-partial", 4}}, 4},
};

// The names become the last part of the test names, as in
// Captures/DamagedCaptureTest.CountsEveryOutcome/BadFcs, so each row needs a unique one without
// blanks or dashes.
INSTANTIATE_TEST_SUITE_P(Captures, DamagedCaptureTest, testing::ValuesIn(kCaptureCases),
                         [](const testing::TestParamInfo<CCaptureCase>& info) { return info.param.m_name; });

TEST(FrameDecoder, BadFcsDropsOnlyTheBadFrame)
{
    // Runs with default options, so it also shows that the FCS is checked unless a caller turns
    // that off.
    const CDecodeRun run = DecodeCapture(DataFile("bad-fcs.pcap"));
    EXPECT_EQ(run.OfFrame(1).at(0)->Number(DecodeAttributeName(EDecodeAttribute::kSipStatusCode)),
              100); // the good frame after the bad one
    EXPECT_EQ(run.OfFrame(2).at(0)->Number(DecodeAttributeName(EDecodeAttribute::kIpProtocol)),
              47); // nothing left but the tunnel packet
    EXPECT_FALSE(run.OfFrame(2).at(0)->Has(DecodeAttributeName(EDecodeAttribute::kUdpSourcePort)));
}

TEST(FrameDecoder, BrokenA11KeepsWhatWasRead)
{
    // The three headers end at different points: the first two still include the message type, the
    // third does not even reach that. None reaches the PSI.
    const CDecodeRun shortHeader = DecodeCapture(DataFile("short-a11.pcap"));
    EXPECT_EQ(shortHeader.OfFrame(1).at(0)->Number(DecodeAttributeName(EDecodeAttribute::kA11MessageType)), 1);
    EXPECT_EQ(shortHeader.OfFrame(2).at(0)->Number(DecodeAttributeName(EDecodeAttribute::kA11MessageType)), 3);
    EXPECT_FALSE(shortHeader.OfFrame(3).at(0)->Has(DecodeAttributeName(EDecodeAttribute::kA11MessageType)));
    for (const CTestMessage& message : shortHeader.m_messages)
        EXPECT_FALSE(message.Has(DecodeAttributeName(EDecodeAttribute::kA11Psi)));

    // The overrun costs frame 1 its PSI, while frames 2 and 3 keep theirs although the same
    // outcome is counted against them.
    const CDecodeRun overrun = DecodeCapture(DataFile("a11-extension-overrun.pcap"));
    EXPECT_FALSE(overrun.OfFrame(1).at(0)->Has(DecodeAttributeName(EDecodeAttribute::kA11Psi)));
    EXPECT_EQ(overrun.OfFrame(2).at(0)->Number(DecodeAttributeName(EDecodeAttribute::kA11Psi)), kGreKey);
    EXPECT_EQ(overrun.OfFrame(3).at(0)->Number(DecodeAttributeName(EDecodeAttribute::kA11Psi)), kGreKey);
}

TEST(FrameDecoder, UnknownGreFlagsGiveNoKey)
{
    const CDecodeRun run = DecodeCapture(DataFile("gre-unknown.pcap"));
    // GRE flags tell which optional fields follow the header, so with unknown flags the key cannot
    // be located. Frame 4 has an unknown protocol instead, which leaves its key readable.
    for (const std::uint64_t frame : {1, 2, 3})
        EXPECT_FALSE(run.OfFrame(frame).at(0)->Has(DecodeAttributeName(EDecodeAttribute::kGreKey))) << frame;
    EXPECT_EQ(run.OfFrame(4).at(0)->Number(DecodeAttributeName(EDecodeAttribute::kGreKey)), kGreKey);
}

TEST(FrameDecoder, FramesWithoutIpv4GiveMessagesWithoutAttributes)
{
    // Looping over a member of the returned run keeps the whole temporary alive until the loop
    // ends. Looping over the result of a call on it, such as OfFrame, would leave dangling
    // pointers.
    for (const CTestMessage& message : DecodeCapture(DataFile("non-ipv4.pcap")).m_messages)
        EXPECT_TRUE(message.m_values.empty()) << message.Describe();
    // A cut or impossible header; its fragments (frames 1 and 2) keep their addresses.
    const CDecodeRun damaged = DecodeCapture(DataFile("ipv4-damaged.pcap"));
    for (const std::uint64_t frame : {3, 4})
        EXPECT_TRUE(damaged.OfFrame(frame).at(0)->m_values.empty()) << damaged.OfFrame(frame).at(0)->Describe();
}

TEST(FrameDecoder, OnePacketCompletingTwoFramesGivesTwoMessages)
{
    const CDecodeRun run = DecodeCapture(DataFile("gre-variants.pcap"));
    const auto messages = run.OfFrame(4);
    ASSERT_EQ(messages.size(), 2U);
    // Messages come in the order of the frames inside the packet, the 100 response before the 200.
    // Both repeat the attributes of the one tunnel packet that carried them, as the GRE key below
    // shows.
    EXPECT_EQ(messages[0]->Number(DecodeAttributeName(EDecodeAttribute::kSipStatusCode)), 100);
    EXPECT_EQ(messages[1]->Number(DecodeAttributeName(EDecodeAttribute::kSipStatusCode)), 200);
    EXPECT_EQ(messages[1]->Number(DecodeAttributeName(EDecodeAttribute::kSipMethod)), 5);
    for (const CTestMessage* message : messages)
        EXPECT_EQ(message->Number(DecodeAttributeName(EDecodeAttribute::kGreKey)), kGreKey);
}

TEST(FrameDecoder, CaptureCutShortKeepsEveryFrameBeforeTheCut)
{
    const std::string path = DataFile("cut-short.pcap");
    const CDecodeRun run = DecodeCapture(path);
    EXPECT_TRUE(run.m_failed);
    EXPECT_NE(run.m_error.find(path), std::string::npos) << run.m_error;
    EXPECT_NE(run.m_error.find("frame 6"), std::string::npos) << run.m_error;
    const CDecodeRun whole = DecodeCapture(kExample);
    ASSERT_EQ(run.m_messages.size(), 5U);
    // Index by index works because the example gives one message per frame, so the first five
    // messages of both runs belong to frames 1 to 5.
    for (std::size_t i = 0; i < run.m_messages.size(); ++i)
        EXPECT_EQ(run.m_messages[i].Describe(), whole.m_messages[i].Describe());
}

// Each test gets a fresh decoder, which then keeps its state across the Decode calls of that test.
// This is what lets a half frame from one call meet, or miss, its other half in the next.
class FrameByFrameTest : public testing::Test {
protected:
    // Passes only the first captured bytes, as a capture with a length limit would, while the
    // headers still state the full lengths. captured must not exceed the frame's size. Messages
    // get frame number 0, since these tests tell them apart by position.
    void Decode(const Bytes& frame, std::size_t captured)
    {
        m_decoder.Decode(kLinkTypeEthernet, CByteView(frame.data(), captured),
                         [this](CDataState& state) { m_messages.push_back(Snapshot(0, state)); });
    }
    void Decode(const Bytes& frame) { Decode(frame, frame.size()); }

    // Counted from 0, unlike the frame numbers: at(5) is frame 6, the first half of the split
    // frame, and at(9) is frame 10.
    const std::vector<Bytes> m_frames = ReadFrames(kExample);
    CFrameDecoder m_decoder;
    std::vector<CTestMessage> m_messages;
};

TEST_F(FrameByFrameTest, FrameLeftOpenAtTheEndIsCounted)
{
    Decode(m_frames.at(5)); // the first half of the split frame
    // Until this call the open frame could still be completed by a later packet, so it is only now
    // counted as incomplete.
    m_decoder.Finish();
    EXPECT_EQ(m_decoder.Counters().Count(EDecodeOutcome::kPppFrameIncomplete), 1U);
}

TEST_F(FrameByFrameTest, TunnelPacketCutByTheCaptureDropsTheFrameItLeavesOpen)
{
    Decode(m_frames.at(5));
    // After 14 bytes of Ethernet and 20 of IPv4 header, 60 leaves 26 bytes: enough for the GRE
    // header with its key, but not for the whole payload.
    Decode(m_frames.at(6), 60); // the second half, cut inside its GRE payload
    EXPECT_EQ(m_decoder.Counters().Count(EDecodeOutcome::kIpv4CutShort), 1U);
    // Counted without a call to Finish: with bytes missing from the stream, the held half can no
    // longer be joined correctly and is given up at once.
    EXPECT_EQ(m_decoder.Counters().Count(EDecodeOutcome::kPppFrameIncomplete), 1U);
    ASSERT_EQ(m_messages.size(), 2U);
    EXPECT_EQ(m_messages[1].Number(DecodeAttributeName(EDecodeAttribute::kGreKey)), kGreKey);
    EXPECT_FALSE(m_messages[1].Has(DecodeAttributeName(EDecodeAttribute::kUdpSourcePort)));

    Decode(m_frames.at(9)); // the stream's next frame opens with a flag and decodes
    ASSERT_EQ(m_messages.size(), 3U);
    EXPECT_EQ(m_messages[2].Number(DecodeAttributeName(EDecodeAttribute::kSipMethod)), 5);
    // Had the old half been kept and joined to this frame, the checksum over the mixture would
    // have failed and been counted here.
    EXPECT_EQ(m_decoder.Counters().Count(EDecodeOutcome::kPppBadFcs), 0U);
}

TEST_F(FrameByFrameTest, OuterUdpCutByTheCaptureStillGivesItsHeaders)
{
    // The sum is Ethernet, IPv4 and UDP headers plus 30 bytes of the message. The fixed part of a
    // registration request takes 24, so the cut falls 6 bytes into the extensions and the message
    // type is still readable.
    Decode(m_frames.at(0), 14 + 20 + 8 + 30); // the registration request, cut inside its extensions
    ASSERT_EQ(m_messages.size(), 1U);
    EXPECT_EQ(m_messages[0].Number(DecodeAttributeName(EDecodeAttribute::kA11MessageType)), 1);
    EXPECT_EQ(m_messages[0].Number(DecodeAttributeName(EDecodeAttribute::kUdpDestPort)), 699);
    EXPECT_FALSE(m_messages[0].Has(DecodeAttributeName(EDecodeAttribute::kA11Psi)));
    // One cut is counted at both layers, because the IPv4 and the UDP header each state more bytes
    // than were captured.
    EXPECT_EQ(m_decoder.Counters().Count(EDecodeOutcome::kIpv4CutShort), 1U);
    EXPECT_EQ(m_decoder.Counters().Count(EDecodeOutcome::kUdpCutShort), 1U);
}

} // namespace
