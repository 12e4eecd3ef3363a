/*
 * Runs hand-written message texts through the SIP functions and checks a capture with SIP over TCP
 * end to end. Each row of the parameter table becomes one test, which decodes the text and
 * compares the start line, Call-ID and CSeq with the row. The plain tests below it cover method
 * codes, the end of a message in a byte stream, URIs in header values, and the From, To and Reason
 * headers. The capture test reads messages back by frame number, then checks the counter of
 * partial segments.
 */
#include <gtest/gtest.h>

#include "DecodeTestSupport.h"
#include "sip/Sip.h"
#include "udp/UdpSession.h"

namespace {

// One message text and what decoding it must give. An empty optional means the matching flag must
// be false, which is not the same as a value of 0: "CSeq: 7 FOO" expects a method that is present
// with code 0, while "CSeq: 12" expects no method.
struct CSipCase {
    const char* m_name;
    std::string m_text;
    ESipKind m_kind;
    std::uint32_t m_requestMethod;
    std::uint32_t m_statusCode;
    // Number and method of CSeq are expected apart from each other, since one can be unreadable
    // while the other is still read.
    std::optional<std::string> m_callId;
    std::optional<std::uint32_t> m_cseq;
    std::optional<std::uint32_t> m_cseqMethod;
};

class SipTest : public testing::TestWithParam<CSipCase> {};

// The bytes sit in a named local because DecodeSip gets a view of them; they must outlive the
// reads of the result below.
TEST_P(SipTest, ReadsWhatTheMessageHolds)
{
    const CSipCase& c = GetParam();
    const Bytes bytes = Ascii(c.m_text);
    const CSipMessage sip = DecodeSip(View(bytes));
    EXPECT_EQ(sip.m_kind, c.m_kind);
    // The quick look at the first line has to agree with the full decode in both directions, also
    // for a start line with no line end behind it.
    EXPECT_EQ(StartsWithSipLine(View(bytes)), c.m_kind != ESipKind::kNone);
    EXPECT_EQ(sip.m_requestMethod, c.m_requestMethod);
    EXPECT_EQ(sip.m_statusCode, c.m_statusCode);
    // Flag and value are folded into one optional, so a single comparison checks both, and the
    // value is not looked at when its flag is false.
    EXPECT_EQ(sip.m_hasCallId ? std::optional<std::string>(std::string(sip.m_callId)) : std::nullopt, c.m_callId);
    EXPECT_EQ(sip.m_hasCSeq ? std::optional<std::uint32_t>(sip.m_cseq) : std::nullopt, c.m_cseq);
    EXPECT_EQ(sip.m_hasCSeqMethod ? std::optional<std::uint32_t>(sip.m_cseqMethod) : std::nullopt, c.m_cseqMethod);
}

// Defined before the table because strings at namespace scope are initialised in the order they
// stand here. The Call-ID and CSeq expected in many rows come from this text, so they change
// together. The rows for unrecognised messages use it too: good headers behind a bad start line
// must still give nothing.
const std::string kHeaders = "Via: SIP/2.0/UDP 10.200.0.15:5061;branch=z9hG4bK-8092-1-0\r\n"
                             "Call-ID: 1-8092@10.200.0.15\r\n"
                             "CSeq: 1 INVITE\r\n"
                             "Content-Length: 0\r\n\r\n";
// The codes agree with those in the SipMethodCode test below; 0 stands for a method without a code
// of its own.
constexpr std::uint32_t kInvite = 3;
constexpr std::uint32_t kAck = 4;
constexpr std::uint32_t kBye = 5;
const std::string kCallId = "1-8092@10.200.0.15";

// Columns follow the order of CSipCase. The CSeq rows mark the range: 4294967295 is the largest
// 32-bit number and is read, 4294967296 is one too many, so the number is absent though the method
// INVITE is still reported. With text behind the method it is the other way round: the number 1
// stays and the method is absent. For Call-ID the first value that is not empty counts, in the
// long or the compact form.
const CSipCase kSipCases[] = {
    {"Request", "INVITE sip:ptt@10.64.12.34:5060 SIP/2.0\r\n" + kHeaders, ESipKind::kRequest, kInvite, 0, kCallId, 1,
     kInvite},
    {"Response", "SIP/2.0 200 OK\r\n" + kHeaders, ESipKind::kResponse, 0, 200, kCallId, 1, kInvite},
    {"ResponseWithoutReason", "SIP/2.0 180\r\n" + kHeaders, ESipKind::kResponse, 0, 180, kCallId, 1, kInvite},
    {"VersionCaseInsensitive", "sip/2.0 100 Trying\r\n" + kHeaders, ESipKind::kResponse, 0, 100, kCallId, 1, kInvite},
    {"UnknownMethod", "FOO sip:x SIP/2.0\r\nCSeq: 7 FOO\r\n\r\n", ESipKind::kRequest, 0, 0, std::nullopt, 7, 0},
    {"CompactCallId", "BYE sip:x SIP/2.0\r\ni: abc@host\r\nCSeq: 2 BYE\r\n\r\n", ESipKind::kRequest, kBye, 0,
     "abc@host", 2, kBye},
    {"HeaderNamesIgnoreCase", "ACK sip:x SIP/2.0\r\nCALL-ID: abc\r\ncseq: 1 ACK\r\n\r\n", ESipKind::kRequest, kAck, 0,
     "abc", 1, kAck},
    {"CompactNameInCapitalsBeforeBlanks", "ACK sip:x SIP/2.0\r\nContact: <sip:c>\r\nI \t:abc\r\nCSeq: 3 ACK\r\n\r\n",
     ESipKind::kRequest, kAck, 0, "abc", 3, kAck},
    {"BlanksAroundNameAndValue", "ACK sip:x SIP/2.0\r\nCall-ID \t:  abc \t\r\nCSeq:\t1   ACK \r\n\r\n",
     ESipKind::kRequest, kAck, 0, "abc", 1, kAck},
    {"BareLineFeeds", "ACK sip:x SIP/2.0\nCall-ID: abc\nCSeq: 1 ACK\n\n", ESipKind::kRequest, kAck, 0, "abc", 1, kAck},
    {"FirstCallIdWins", "ACK sip:x SIP/2.0\r\nCall-ID: first\r\ni: second\r\n\r\n", ESipKind::kRequest, kAck, 0,
     "first", std::nullopt, std::nullopt},
    {"EmptyCallIdGivesWayToALaterOne", "ACK sip:x SIP/2.0\r\nCall-ID:\r\ni: later\r\n\r\n", ESipKind::kRequest, kAck, 0,
     "later", std::nullopt, std::nullopt},
    {"HeadersEndAtBlankLine", "ACK sip:x SIP/2.0\r\n\r\nCall-ID: in-body\r\nCSeq: 1 ACK\r\n", ESipKind::kRequest, kAck,
     0, std::nullopt, std::nullopt, std::nullopt},
    {"FoldedLineIsNoHeader", "ACK sip:x SIP/2.0\r\nSubject: a\r\n Call-ID: folded\r\n\r\n", ESipKind::kRequest, kAck, 0,
     std::nullopt, std::nullopt, std::nullopt},
    {"CSeqNumberTooLarge", "SIP/2.0 200 OK\r\nCSeq: 4294967296 INVITE\r\n\r\n", ESipKind::kResponse, 0, 200,
     std::nullopt, std::nullopt, kInvite},
    {"CSeqLargestNumber", "SIP/2.0 200 OK\r\nCSeq: 4294967295 BYE\r\n\r\n", ESipKind::kResponse, 0, 200, std::nullopt,
     4294967295U, kBye},
    {"CSeqWithoutMethod", "SIP/2.0 200 OK\r\nCSeq: 12\r\n\r\n", ESipKind::kResponse, 0, 200, std::nullopt, 12,
     std::nullopt},
    {"CSeqNumberNotNumeric", "SIP/2.0 200 OK\r\nCSeq: 1x INVITE\r\n\r\n", ESipKind::kResponse, 0, 200, std::nullopt,
     std::nullopt, kInvite},
    {"CSeqTrailingGarbage", "SIP/2.0 200 OK\r\nCSeq: 1 INVITE x\r\n\r\n", ESipKind::kResponse, 0, 200, std::nullopt, 1,
     std::nullopt},
    {"CutInTheHeaders", "SIP/2.0 200 OK\r\nCall-ID: abc\r\nCSe", ESipKind::kResponse, 0, 200, "abc", std::nullopt,
     std::nullopt},
    {"StartLineOnly", "INVITE sip:x SIP/2.0", ESipKind::kRequest, kInvite, 0, std::nullopt, std::nullopt, std::nullopt},
    {"OtherProtocol", "HTTP/1.1 200 OK\r\n" + kHeaders, ESipKind::kNone, 0, 0, std::nullopt, std::nullopt,
     std::nullopt},
    {"OtherVersion", "INVITE sip:x SIP/3.0\r\n" + kHeaders, ESipKind::kNone, 0, 0, std::nullopt, std::nullopt,
     std::nullopt},
    {"RequestWithoutUri", "INVITE SIP/2.0\r\n" + kHeaders, ESipKind::kNone, 0, 0, std::nullopt, std::nullopt,
     std::nullopt},
    {"StatusCodeTwoDigits", "SIP/2.0 20 OK\r\n" + kHeaders, ESipKind::kNone, 0, 0, std::nullopt, std::nullopt,
     std::nullopt},
    {"StatusCodeFourDigits", "SIP/2.0 2000 OK\r\n" + kHeaders, ESipKind::kNone, 0, 0, std::nullopt, std::nullopt,
     std::nullopt},
    {"HeaderBeforeStartLine", kHeaders, ESipKind::kNone, 0, 0, std::nullopt, std::nullopt, std::nullopt},
    {"Empty", "", ESipKind::kNone, 0, 0, std::nullopt, std::nullopt, std::nullopt},
};

// The row's name becomes the end of the test's name, so GoogleTest needs it to be unique and made
// of letters and digits, without blanks or hyphens.
INSTANTIATE_TEST_SUITE_P(Messages, SipTest, testing::ValuesIn(kSipCases),
                         [](const testing::TestParamInfo<CSipCase>& info) { return info.param.m_name; });

TEST(SipMethodCode, EveryNamedMethodAndOthers)
{
    // Names match whole and in capitals: "invite", the longer "INVITEX", the shorter "OPTION" and
    // the empty name all give 0.
    const std::pair<const char*, std::uint32_t> codes[] = {
        {"REGISTER", 1}, {"OPTIONS", 2},  {"INVITE", 3}, {"ACK", 4},        {"BYE", 5},     {"CANCEL", 6},
        {"PRACK", 7},    {"UPDATE", 8},   {"INFO", 9},   {"SUBSCRIBE", 10}, {"NOTIFY", 11}, {"REFER", 12},
        {"MESSAGE", 13}, {"PUBLISH", 14}, {"invite", 0}, {"INVITEX", 0},    {"", 0},        {"OPTION", 0},
    };
    for (const auto& entry : codes)
        EXPECT_EQ(SipMethodCode(entry.first), entry.second) << entry.first;
}

// Over TCP a message ends Content-Length bytes after its headers; anything short of that is a part.
TEST(SipMessageLength, WholeMessagesOnly)
{
    // These headers are 49 bytes with the blank line, so the whole message ends at 53. Cutting two
    // bytes off takes away the blank line, and with it the end of the headers.
    const std::string headers = "SIP/2.0 200 OK\r\nCall-ID: a\r\nContent-Length: 4\r\n\r\n";
    const struct {
        const char* m_name;
        std::string m_bytes;
        // Where the first message ends, or empty when the bytes hold only a part. Bytes of a next
        // message are not counted: the ACK without Content-Length ends at 19 + 12 + 2 = 33, before
        // "BYE". The compact form with bare line feeds gives 18 + 5 + 1 for the headers and 2 for
        // the body, 26.
        std::optional<std::size_t> m_length;
    } cases[] = {
        {"Whole", headers + "v=0\n", headers.size() + 4},
        {"WithTheNextBehind", headers + "v=0\nINVITE", headers.size() + 4},
        {"BodyCut", headers + "v=", std::nullopt},
        {"HeadersCut", headers.substr(0, headers.size() - 2), std::nullopt},
        {"StartLineOnly", "INVITE sip:x SIP/2.0", std::nullopt},
        {"NoContentLengthNoBody", "ACK sip:x SIP/2.0\r\nCall-ID: a\r\n\r\nBYE", 33},
        {"CompactFormAndBareLineFeeds", "ACK sip:x SIP/2.0\nl: 2\n\nab", 26},
    };
    for (const auto& c : cases) {
        std::size_t length = 0;
        // The temporary bytes live until the end of this statement, which is enough as only a
        // number is kept. The length is read only if the function returned true.
        const bool whole = SipMessageLength(View(Ascii(c.m_bytes)), length);
        EXPECT_EQ(whole ? std::optional<std::size_t>(length) : std::nullopt, c.m_length) << c.m_name;
    }
}

// A whole message in one TCP segment is read as over UDP, with the same session value; the parts of a split
// one give no SIP.
TEST(SipOverTcp, WholeSegmentsDecodeSplitOnesAreCounted)
{
    const CDecodeRun run = DecodeCapture(DataFile("sip-tcp.pcap"));
    ASSERT_FALSE(run.m_failed) << run.m_error;
    // With at(), a frame without messages throws and fails the test instead of reading past the
    // end. The reference points to a message of the run, which must stay alive.
    const CTestMessage& invite = *run.OfFrame(1).at(0);
    EXPECT_EQ(invite.Number(DecodeAttributeName(EDecodeAttribute::kIpProtocol)), kIpProtocolTcp);
    EXPECT_EQ(invite.Number(DecodeAttributeName(EDecodeAttribute::kSipMethod)), kSipMethodInvite);
    EXPECT_EQ(invite.Text(DecodeAttributeName(EDecodeAttribute::kSipCallId)), "1-8092@10.200.0.15");
    EXPECT_EQ(invite.Number(DecodeAttributeName(EDecodeAttribute::kIndication)), kIndicationSip);
    // The expected value is computed from the addresses as numbers, first octet most significant
    // (0x0AC8000F begins with 10 and 200), each followed by its port.
    EXPECT_EQ(invite.Number(DecodeAttributeName(EDecodeAttribute::kUdpSession)),
              UdpSessionHash(0x0AC8000F, 5060, 0x0A400C22, 40100));
    // Each part still gives a message for its frame, only without a Call-ID. These four frames are
    // the ones the partial counter has to show at the end.
    for (const std::uint64_t frame : {3, 4, 7, 8})
        EXPECT_FALSE(run.OfFrame(frame).at(0)->Has(DecodeAttributeName(EDecodeAttribute::kSipCallId))) << frame;
    // Inside the tunnel too.
    EXPECT_EQ(run.OfFrame(6).at(0)->Number(DecodeAttributeName(EDecodeAttribute::kSipMethod)), kSipMethodBye);
    EXPECT_EQ(run.m_counters.Count(EDecodeOutcome::kTcpSipPartial), 4U);
}

} // namespace

// The URI of a From or To header, as tshark's sip.from.addr and sip.to.addr give it.
TEST(SipHeaderUri, NameAddrAndAddrSpec)
{
    // Parameters behind the closing bracket belong to the header and are dropped, those inside the
    // brackets belong to the URI and stay. Without brackets the URI ends at the first semicolon.
    // Brackets in a quoted name do not count, nor does an escaped quote end that name. A bracket
    // that is not closed gives an empty URI.
    const std::pair<const char*, const char*> cases[] = {
        {"sipp <sip:sipp@10.200.0.15:5061>;tag=8092SIPpTag001", "sip:sipp@10.200.0.15:5061"},
        {"<sip:ptt@10.64.12.34:5060;transport=udp>", "sip:ptt@10.64.12.34:5060;transport=udp"},
        {"sip:ptt@10.64.12.34;tag=1", "sip:ptt@10.64.12.34"},
        {"\"a <quoted> \\\" name\" <tel:+15551234>;tag=x", "tel:+15551234"},
        {"broken <sip:never-closed", ""},
    };
    for (const auto& [value, uri] : cases)
        EXPECT_EQ(SipHeaderUri(value), uri) << value;
}

TEST(SipHeaders, FromToAndReasonWithCompactForms)
{
    // The compact f and t come first, so the later From must not replace the value already read.
    // The same goes for the second Reason. Of the first Reason only the blank at the end is cut
    // off; those inside the value stay.
    const Bytes bytes = Ascii("SIP/2.0 486 Busy Here\r\n"
                              "f: <sip:a@x>;tag=1\r\n"
                              "t: b <sip:b@y>\r\n"
                              "From: <sip:ignored@x>\r\n"
                              "Reason: SIP ;cause=486 ;text=\"Busy Here\" \r\n"
                              "Reason: Q.850;cause=17\r\n"
                              "Call-ID: c\r\nCSeq: 1 INVITE\r\n\r\n");
    const CSipMessage sip = DecodeSip(View(bytes));
    EXPECT_EQ(sip.m_from, "sip:a@x");
    EXPECT_EQ(sip.m_to, "sip:b@y");
    EXPECT_EQ(sip.m_reason, "SIP ;cause=486 ;text=\"Busy Here\"");
}
