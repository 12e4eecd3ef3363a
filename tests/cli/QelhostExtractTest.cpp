// qelhost's selection and -w through the real process: which lines and frames each
// kind of selection keeps, the frames written byte for byte with their times, an
// empty selection, captures of several link types, and values that cannot match.
#include <filesystem>
#include <regex>
#include <set>

#include "DecodeTestSupport.h"
#include "QelhostFixture.h"
#include "SelectionValues.h"
#include "capture/CCaptureSource.h"

namespace {

// The tunnel's three real calls: A11 registration (frames 1, 2), then six SIP messages a call.
constexpr const char* kTunnelCapture = "tunnel/tunnel-answered.pcap";
// In the capture this call is frames 7 to 10, 17 and 18, and the --session row of the first test
// picks the same frames by number.
constexpr const char* kSecondCall = "2-18295@10.200.0.15";

// A frame with its own copy of the bytes. The reader's CCaptureFrame holds a pointer and a size,
// and the same object is filled again for each frame, so keeping it would not keep the contents.
struct CReadFrame {
    std::int32_t m_linkType;
    std::int64_t m_seconds;
    std::uint32_t m_nanoseconds;
    // Compared apart from the bytes: a pcap record stores the captured and the original length
    // separately, and a writer may keep one and lose the other.
    std::uint32_t m_wireLength;
    Bytes m_bytes;
    bool operator==(const CReadFrame& other) const
    {
        // The tests wrap this comparison in EXPECT_TRUE, so a mismatch does not print whole
        // captures.
        return m_linkType == other.m_linkType && m_seconds == other.m_seconds && m_nanoseconds == other.m_nanoseconds &&
               m_wireLength == other.m_wireLength && m_bytes == other.m_bytes;
    }
};

// Every frame of a capture as the decoder's reader gives it; a read failure fails the test.
std::vector<CReadFrame> ReadCapture(const std::string& path)
{
    CCaptureSource source;
    std::vector<CReadFrame> frames;
    EXPECT_TRUE(source.Open(path)) << source.Error();
    CCaptureFrame frame;
    // Next returns false at the end of the capture and on a failure alike; the Failed check after
    // the loop tells them apart.
    while (source.Next(frame))
        frames.push_back(CReadFrame{frame.m_linkType, frame.m_time.m_seconds, frame.m_time.m_nanoseconds,
                                    frame.m_wireLength,
                                    Bytes(frame.m_bytes.m_data, frame.m_bytes.m_data + frame.m_bytes.Size())});
    EXPECT_FALSE(source.Failed()) << source.Error();
    return frames;
}

// Picks frames by their numbers, which start at 1: {1, 2, 13} takes elements 0, 1 and 12. The set
// is sorted, so the frames come out in capture order, which is the order expected in the written
// file. A number that is 0 or past the end makes at() throw, which fails the test.
std::vector<CReadFrame> FramesAt(const std::vector<CReadFrame>& frames, const std::set<std::uint64_t>& numbers)
{
    std::vector<CReadFrame> picked;
    for (const std::uint64_t number : numbers)
        picked.push_back(frames.at(number - 1));
    return picked;
}

// The first four bytes tell the capture formats apart. A shorter file gives what it has, which
// then matches neither constant.
std::string Magic(const std::filesystem::path& path) { return ReadFile(path).substr(0, 4); }

// The little-endian form of pcap with microsecond times; the nanosecond form starts with different
// bytes.
const std::string kPcapMagic("\xD4\xC3\xB2\xA1", 4);
// The type of pcapng's section header block, which reads the same in either byte order.
const std::string kPcapngMagic("\x0A\x0D\x0D\x0A", 4);

class QelhostExtractTest : public QelhostTest {
protected:
    // qelhost with the real listeners, -q, writing the capture to call.pcap.
    CProcessResult Extract(const std::vector<std::string>& arguments, const std::string& input)
    {
        // -w is always present here, so tests that select lines without writing a capture call
        // RunBare themselves. The input goes last, after the options of the case.
        std::vector<std::string> all = {"--module", CDMA_MODULE_PATH, "-q", "-w", Written()};
        all.insert(all.end(), arguments.begin(), arguments.end());
        all.push_back(input);
        return RunBare("", all);
    }
    // All runs of a test write to this one path, and each run replaces the capture of the one
    // before. A test that compares two runs must read the first capture before it starts the
    // second.
    std::string Written() const { return (m_folder.Path() / "call.pcap").string(); }
};

TEST_F(QelhostExtractTest, EachKindPicksItsMessagesAndWritesTheirFramesWithTheTunnelsRegistration)
{
    // The whole capture: 2 registration frames and 3 calls of 6 messages make 20.
    const std::set<std::uint64_t> all = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    struct CCase {
        std::vector<std::string> m_arguments;
        std::set<std::uint64_t> m_lines;   // the frames of the lines printed
        std::set<std::uint64_t> m_written; // the frames written: the lines' and the tunnel's registration
    };
    // The key 0x1A2B3C4D is 439041101 in decimal, so both spellings must pick the same frames. In
    // the time rows, 10:30:43.308035+02:00 is 08:30:43.308035 UTC, or 1797928243.308035 since the
    // epoch. The last row shows how kinds combine: the call alone has frames 7 to 10, 17 and 18,
    // and the time limit drops the last two.
    const CCase cases[] = {
        {{"--call", kSecondCall}, {7, 8, 9, 10, 17, 18}, {1, 2, 7, 8, 9, 10, 17, 18}},
        // Alternatives within a kind.
        {{"--call", "1-18295@10.200.0.15", "--call", "3-18295@10.200.0.15"},
         {3, 4, 5, 6, 11, 12, 13, 14, 15, 16, 19, 20},
         {1, 2, 3, 4, 5, 6, 11, 12, 13, 14, 15, 16, 19, 20}},
        {{"--session", "-6102831195879603827"}, {7, 8, 9, 10, 17, 18}, {1, 2, 7, 8, 9, 10, 17, 18}},
        {{"--task", "-44962489880530869"}, {13}, {1, 2, 13}},
        {{"--tunnel", "0x1A2B3C4D"}, all, all},
        {{"--tunnel", "439041101"}, all, all},
        {{"--pcf", "192.168.10.2", "--pdsn", "192.168.20.1"}, all, all},
        // Times as "ts" prints them, and in ISO 8601 with an offset; both ends included.
        {{"--from", "1797928243.100044", "--until", "1797928243.101282"}, {12, 13, 14}, {1, 2, 12, 13, 14}},
        {{"--from", "2026-12-22T10:30:43.308035+02:00"}, {17, 18, 19, 20}, {1, 2, 17, 18, 19, 20}},
        {{"--until", "2026-12-22T08:30:42.8Z"}, {1, 2}, {1, 2}},
        // The read filter sees the outer frame: the A11 registration, not the GRE packets.
        {{"-f", "udp port 699"}, {1, 2}, {1, 2}},
        // Several kinds: all of them.
        {{"--call", kSecondCall, "--until", "1797928243.1"}, {7, 8, 9, 10}, {1, 2, 7, 8, 9, 10}},
    };
    const std::vector<CReadFrame> input = ReadCapture(CapturesFile(kTunnelCapture));
    for (const CCase& c : cases) {
        const std::string what = ::testing::PrintToString(c.m_arguments);
        const CProcessResult result = Extract(c.m_arguments, CapturesFile(kTunnelCapture));
        EXPECT_EQ(result.m_status, 0) << what << result.m_err;
        // Frames 1 and 2 are absent from most of these sets but present in the written ones: the
        // registration goes into the capture without its lines being printed.
        EXPECT_EQ(LineFrames(result.m_out), c.m_lines) << what;
        EXPECT_EQ(Magic(Written()), kPcapMagic) << what;
        // The expected frames are taken from the input itself, so link type, times, both lengths,
        // contents and order must all survive the extraction.
        EXPECT_TRUE(ReadCapture(Written()) == FramesAt(input, c.m_written)) << what;
    }
}

TEST_F(QelhostExtractTest, AnEmptySelectionWritesAnEmptyCaptureAndSaysSo)
{
    // Three ways to pick nothing: a Call-ID that does not occur, the PCF's address given as the
    // PDSN's, and two conditions that each match frames but have none in common, as the call has
    // no frame among the registration's 1 and 2.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--call", "no-such-call"}, std::vector<std::string>{"--pdsn", "192.168.10.2"},
          std::vector<std::string>{"--call", kSecondCall, "-f", "udp port 699"}}) {
        const CProcessResult result = Extract(arguments, CapturesFile(kTunnelCapture));
        EXPECT_EQ(result.m_status, 0) << result.m_err;
        EXPECT_EQ(result.m_out, "");
        EXPECT_EQ(result.m_err, "qelhost: the selection picks no message: " + Written() + " holds no frame\n");
        // The file is still a pcap with its header, so it can be opened and read as a capture of
        // no frames. The registration is not written either when no message is picked.
        EXPECT_EQ(Magic(Written()), kPcapMagic);
        EXPECT_TRUE(ReadCapture(Written()).empty());
    }
    // Without -w only the lines are selected, and the note says so.
    const CProcessResult lines =
        RunBare("", {"--module", CDMA_MODULE_PATH, "-q", "--call", "x", CapturesFile(kTunnelCapture)});
    EXPECT_EQ(lines.m_status, 0);
    EXPECT_EQ(lines.m_err, "qelhost: the selection picks no message\n");
}

TEST_F(QelhostExtractTest, SeveralLinkTypesGivePcapngOneLinkTypePcap)
{
    // Ethernet and Linux cooked v2 frames, each call on one of them.
    const std::string mixed = CapturesFile("pcapng/mixed-links.pcapng");
    const std::vector<CReadFrame> input = ReadCapture(mixed);
    // With no selection every frame is written, which makes the output equal to the input.
    const CProcessResult whole = Extract({}, mixed);
    EXPECT_EQ(whole.m_status, 0) << whole.m_err;
    // A classic pcap file states a single link type in its header, so frames of two types need
    // pcapng.
    EXPECT_EQ(Magic(Written()), kPcapngMagic);
    EXPECT_TRUE(ReadCapture(Written()) == input);

    // This call's frames are all of one link type, so the output is a plain pcap although the
    // input was pcapng: the format follows the frames written, not the input.
    const CProcessResult cooked = Extract({"--call", "1-20922@10.200.0.15"}, mixed);
    EXPECT_EQ(cooked.m_status, 0) << cooked.m_err;
    EXPECT_EQ(Magic(Written()), kPcapMagic);
    const std::vector<CReadFrame> written = ReadCapture(Written());
    // ASSERT rather than EXPECT, because front() below must not be called on an empty vector.
    ASSERT_EQ(written.size(), 6u);
    EXPECT_TRUE(written == FramesAt(input, LineFrames(cooked.m_out)));
    // 276 is the pcap number for Linux cooked capture v2.
    EXPECT_EQ(written.front().m_linkType, 276);
}

TEST_F(QelhostExtractTest, SelectionFiltersTheLinesOfRecordingsToo)
{
    // A message's time is its "@ts"; one without a time is outside every time range.
    m_folder.Write("in.jsonl", "{\"@ts\": 10.5, \"ATTR_ID_SIP_CALL_ID\": \"a\"}\n"
                               "{\"@ts\": 20, \"ATTR_ID_SIP_CALL_ID\": \"b\"}\n"
                               "{\"ATTR_ID_SIP_CALL_ID\": \"a\"}\n");
    struct CCase {
        std::vector<std::string> m_arguments;
        std::set<std::uint64_t> m_numbers;
    };
    // The messages keep the numbers they have in the file: call "a" gives 1 and 3, not 1 and 2.
    // The upper limit 10.5 includes the message at exactly 10.5. In the last row both calls are
    // asked for from second 10 on, and message 3 still drops out because it has no time.
    const CCase cases[] = {
        {{"--call", "a"}, {1, 3}},
        {{"--from", "15"}, {2}},
        {{"--until", "10.5"}, {1}},
        {{"--call", "a", "--call", "b", "--from", "1970-01-01T00:00:10Z"}, {1, 2}},
    };
    static const std::regex kNumber("\"n\": (\\d+)");
    for (const CCase& c : cases) {
        // There is no -w here, as qelhost refuses it when every input is a recording.
        std::vector<std::string> arguments = {"--module", CDMA_MODULE_PATH, "-q"};
        arguments.insert(arguments.end(), c.m_arguments.begin(), c.m_arguments.end());
        arguments.push_back("in.jsonl");
        const CProcessResult result = RunBare("", arguments);
        EXPECT_EQ(result.m_status, 0) << result.m_err;
        std::set<std::uint64_t> numbers;
        // The iterators point into result.m_out, which outlives the loop; a default-constructed
        // iterator marks the end.
        for (std::sregex_iterator at(result.m_out.begin(), result.m_out.end(), kNumber), last; at != last; ++at)
            numbers.insert(std::stoull((*at)[1]));
        EXPECT_EQ(numbers, c.m_numbers) << ::testing::PrintToString(c.m_arguments);
    }
}

TEST_F(QelhostExtractTest, TheReportHoldsOnlyTheSelectedCall)
{
    const std::string report = (m_folder.Path() / "report").string();
    const CProcessResult result = RunBare("", {"--module", CDMA_MODULE_PATH, "-q", "--call", "busy-2@10.200.0.15",
                                               "--report", report, ExampleFile("calls.pcap")});
    // The report's files are read next, so a failed run ends the test here instead of giving
    // misleading failures further down.
    ASSERT_EQ(result.m_status, 0) << result.m_err;
    const std::string dialogues = ReadFile(std::filesystem::path(report) / "sip.jsonl");
    // sip.jsonl holds one line for each dialogue, so a single line means the other calls of the
    // capture were left out.
    EXPECT_EQ(CountLines(dialogues), 1u) << dialogues;
    EXPECT_NE(dialogues.find("\"call_id\": \"busy-2@10.200.0.15\""), std::string::npos) << dialogues;
    const std::string messages = ReadFile(std::filesystem::path(report) / "messages.jsonl");
    // The report's list of messages must be cut by the same selection as the printed results,
    // hence the equal line counts.
    EXPECT_EQ(CountLines(messages), CountLines(result.m_out)) << messages;
}

TEST_F(QelhostExtractTest, ValuesThatCannotMatchAreUsageErrors)
{
    m_folder.Write("in.jsonl", "{\"ATTR_ID_SIP_CALL_ID\": \"x\"}\n");
    // A copy inside the test's folder: the cases can name it as in.pcap, and the one that asks to
    // write over its own input cannot touch the shared capture.
    const std::string capture = m_folder.Write("in.pcap", ReadFile(CapturesFile(kTunnelCapture)));
    struct CCase {
        std::vector<std::string> m_arguments;
        std::string m_report; // the start of standard error
    };
    // The first rows hold values that cannot be read, among them a number of 20 digits beyond 64
    // bits, a hexadecimal prefix without digits and 29 February of a year that is not a leap year.
    // The later rows hold options that are valid alone but clash with the input or with each
    // other.
    const CCase cases[] = {
        {{"--session", "12x", "in.pcap"}, "qelhost: --session 12x: expected a decimal 64-bit ID"},
        {{"--task", "99999999999999999999", "in.pcap"}, "qelhost: --task 99999999999999999999: expected a decimal"},
        {{"--tunnel", "0x", "in.pcap"}, "qelhost: --tunnel 0x: expected a 32-bit key"},
        {{"--tunnel", "-1", "in.pcap"}, "qelhost: --tunnel -1: expected a 32-bit key"},
        {{"--pcf", "192.168.10", "in.pcap"}, "qelhost: --pcf 192.168.10: expected an IPv4 address"},
        {{"--pdsn", "300.1.1.1", "in.pcap"}, "qelhost: --pdsn 300.1.1.1: expected an IPv4 address"},
        {{"--from", "yesterday", "in.pcap"}, "qelhost: --from yesterday: expected seconds since the epoch"},
        {{"--until", "2023-02-29T00:00:00Z", "in.pcap"}, "qelhost: --until 2023-02-29T00:00:00Z: expected"},
        {{"--call", "", "in.pcap"}, "qelhost: --call : an empty Call-ID matches no message"},
        {{"-f", "port nonsense", "in.pcap"}, "qelhost: -f port nonsense: "},
        {{"--session", "1", "--show-input", "in.pcap"},
         "qelhost: --session, --task, --state and --with-tunnel select by"},
        {{"-w", "out.pcap", "in.jsonl"}, "qelhost: -w: only for captures, and every input is a recording"},
        {{"-f", "udp", "in.jsonl"}, "qelhost: -f: only for captures"},
        {{"-w", "in.pcap", "in.pcap"}, "qelhost: -w in.pcap: is also an input (in.pcap): it would be overwritten"},
        {{"-w", "-", "in.pcap"}, "qelhost: -w -: the capture goes to a file"},
        {{"-w", "same.out", "-o", "same.out", "in.pcap"}, "qelhost: -w same.out: is also the output of -o"},
    };
    for (const CCase& c : cases) {
        const CProcessResult result = Run("", c.m_arguments);
        EXPECT_EQ(result.m_status, 2) << ::testing::PrintToString(c.m_arguments);
        // Only the start is compared, which for most rows includes the option and the value as the
        // user typed them.
        EXPECT_EQ(result.m_err.rfind(c.m_report, 0), 0u) << result.m_err;
        EXPECT_EQ(result.m_out, "");
    }
    // After all the cases the input is unchanged and no output file exists, so the checks come
    // before anything is opened for writing.
    EXPECT_EQ(ReadFile(capture), ReadFile(CapturesFile(kTunnelCapture)));
    EXPECT_FALSE(std::filesystem::exists(m_folder.Path() / "out.pcap"));
    EXPECT_FALSE(std::filesystem::exists(m_folder.Path() / "same.out"));
}

TEST_F(QelhostExtractTest, ACaptureThatCannotBeWrittenFailsTheRun)
{
    const std::string input = CapturesFile(kTunnelCapture);
    // This path opens and then fails on writing, while the one in the missing folder below cannot
    // be opened at all. The two have different reports but the same status.
    const CProcessResult full = RunBare("", {"--module", CDMA_MODULE_PATH, "-q", "-w", "/dev/full", input});
    EXPECT_EQ(full.m_status, 3);
    EXPECT_NE(full.m_err.find("qelhost: /dev/full: cannot write: "), std::string::npos) << full.m_err;
    const std::string missing = (m_folder.Path() / "no-such-folder" / "call.pcap").string();
    const CProcessResult unopened = RunBare("", {"--module", CDMA_MODULE_PATH, "-q", "-w", missing, input});
    EXPECT_EQ(unopened.m_status, 3);
    // The report must come first on standard error here, whereas the failed write above may follow
    // other text.
    EXPECT_EQ(unopened.m_err.rfind("qelhost: " + missing + ": cannot open for writing: ", 0), 0u) << unopened.m_err;
    EXPECT_EQ(unopened.m_out, "") << "nothing is read before the capture can be written";
}

// A raw IPv4 capture (link type 228): frame k at k seconds since the epoch, and `fraction` micro- or
// nanoseconds.
std::string RawIpv4Capture(const std::vector<Bytes>& packets, bool nanoseconds = false, std::uint32_t fraction = 0)
{
    // The 24-byte file header, with its numbers in little-endian order: the magic, version 2.4,
    // two zero fields, a snapshot length of 0x40000 (262144) bytes, and link type 0xe4, which is
    // 228. The magic alone tells readers whether the fraction counts micro- or nanoseconds.
    Bytes file =
        Hex(std::string(nanoseconds ? "4d3cb2a1" : "d4c3b2a1") + "0200 0400 00000000 00000000 00000400 e4000000");
    std::uint32_t second = 0;
    for (const Bytes& packet : packets) {
        // Raised before use, so the first packet is at second 1 and a packet's time equals its
        // frame number. Tests can then pick a frame by its time.
        ++second;
        const auto length = static_cast<std::uint32_t>(packet.size());
        // The record header: seconds, fraction, captured length and original length, the last two
        // equal because no packet is cut. Shifting out the lowest byte first gives little-endian
        // fields on any host.
        for (const std::uint32_t field : {second, fraction, length, length})
            for (int shift = 0; shift < 32; shift += 8)
                file.push_back(static_cast<std::uint8_t>(field >> shift));
        file.insert(file.end(), packet.begin(), packet.end());
    }
    return std::string(file.begin(), file.end());
}

// An IPv4 packet from 10.0.0.1 to 10.0.0.2 of UDP (protocol 17) with the given identification and
// fragment field (flags and offset in 8-byte units).
Bytes Ipv4(std::uint16_t identification, std::uint16_t fragment, const Bytes& payload)
{
    // The header is 20 bytes without options. The field has 16 bits, so the payload may be at most
    // 65515 bytes; the largest used here is 64980.
    const auto total = static_cast<std::uint16_t>(20 + payload.size());
    // 0x45 stands for version 4 and a header of 5 words of 4 bytes. The two-byte fields go in high
    // byte first, so a fragment field of 0x2000 becomes 0x20, 0x00. The two zeros after the
    // protocol are the header checksum, left unset.
    Bytes packet = {0x45,
                    0,
                    static_cast<std::uint8_t>(total >> 8),
                    static_cast<std::uint8_t>(total),
                    static_cast<std::uint8_t>(identification >> 8),
                    static_cast<std::uint8_t>(identification),
                    static_cast<std::uint8_t>(fragment >> 8),
                    static_cast<std::uint8_t>(fragment),
                    64,
                    17,
                    0,
                    0,
                    10,
                    0,
                    0,
                    1,
                    10,
                    0,
                    0,
                    2};
    packet.insert(packet.end(), payload.begin(), payload.end());
    return packet;
}

TEST_F(QelhostExtractTest, AFragmentThatGaveWayToLaterFramesIsReportedNotWritten)
{
    // The flag in the fragment field that says more of the datagram follows; the low 13 bits of
    // the field are the offset.
    constexpr std::uint16_t kMoreFragments = 0x2000;
    // Chosen with the larger filler size in mind: 520 times 65,000 is 33,800,000 bytes, just over
    // the 33,554,432 of 32 MiB, while 520 times 1,000 is only 520,000.
    constexpr std::size_t kFillers = 520;
    // A datagram in two fragments (UDP header and 8 bytes, then 8 more), with fillers between them:
    // 520 of 1,000 bytes are held with it, 520 of 65,000 (over 32 MiB) make it give way.
    for (const std::size_t fillerBytes : {std::size_t{1000}, std::size_t{65000}}) {
        // The UDP length 0x0018 is 24: the 8-byte header, 8 bytes of data here and 8 in the last
        // fragment. This fragment carries 16 bytes, so the last one starts at offset 2 in units of
        // 8.
        std::vector<Bytes> packets = {Ipv4(1, kMoreFragments, Hex("1389 0009 0018 0000 0102030405060708"))};
        // The fillers have identifications 2 to 521 and are complete packets, so none of them can
        // be taken for a part of datagram 1.
        for (std::size_t filler = 0; filler < kFillers; ++filler)
            packets.push_back(Ipv4(static_cast<std::uint16_t>(2 + filler), 0, Bytes(fillerBytes - 20, 0)));
        packets.push_back(Ipv4(1, 2, Hex("1112131415161718")));
        const std::string input = m_folder.Write("fragments.pcap", RawIpv4Capture(packets));
        // The datagram's message comes with its last fragment, the only frame at its time.
        const CProcessResult result = Extract({"--from", std::to_string(packets.size())}, input);
        EXPECT_EQ(result.m_status, 0) << result.m_err;
        // One line, from frame 522: the first fragment, 520 fillers and the last fragment.
        EXPECT_EQ(LineFrames(result.m_out), (std::set<std::uint64_t>{packets.size()}));
        const std::vector<CReadFrame> all = ReadCapture(input);
        const std::vector<CReadFrame> written = ReadCapture(Written());
        // With small fillers the first fragment is still held when the datagram is complete, so
        // both frames are written and nothing is reported.
        if (fillerBytes == 1000) {
            EXPECT_EQ(result.m_err, "");
            EXPECT_TRUE(written == FramesAt(all, {1, packets.size()}));
            continue;
        }
        // With large fillers the message is still printed and the status stays 0, but the first
        // fragment can no longer be written. It is reported twice: for the frame concerned, and as
        // a total for the capture.
        EXPECT_NE(result.m_err.find("frame 522: a frame this message was put together from gave way"),
                  std::string::npos)
            << result.m_err;
        EXPECT_NE(result.m_err.find(Written() + ": 1 frames of picked messages had given way to later ones"),
                  std::string::npos)
            << result.m_err;
        // Only the last fragment is in the file, so the written capture holds less than the
        // message was built from.
        EXPECT_TRUE(written == FramesAt(all, {packets.size()}));
    }
}

TEST_F(QelhostExtractTest, NanosecondTimesAreWrittenAsNanoseconds)
{
    const std::vector<Bytes> packets = {Ipv4(1, 0, Hex("1389 0009 0008 0000")), Ipv4(2, 0, Hex("1389 0009 0008 0000"))};
    // Frames at 1 and 2 seconds, each with 123 nanoseconds, which microseconds could not express.
    const std::string nanoseconds = m_folder.Write("ns.pcap", RawIpv4Capture(packets, true, 123));
    const CProcessResult result = Extract({}, nanoseconds);
    EXPECT_EQ(result.m_status, 0) << result.m_err;
    // Compared with the input's own first bytes, which are those of the nanosecond format.
    EXPECT_EQ(Magic(Written()), ReadFile(nanoseconds).substr(0, 4));
    EXPECT_TRUE(ReadCapture(Written()) == ReadCapture(nanoseconds));
    // A nanosecond capture stays one, so that its times print with their 9 decimals; a microsecond one too.
    const std::string whole = m_folder.Write("whole.pcap", RawIpv4Capture(packets, true, 123000));
    // 123,000 nanoseconds are exactly 123 microseconds, so the coarser format would lose nothing
    // here; the output must keep the input's format all the same.
    EXPECT_EQ(Extract({}, whole).m_status, 0);
    EXPECT_EQ(Magic(Written()), ReadFile(nanoseconds).substr(0, 4));
    const std::string micro = m_folder.Write("us.pcap", RawIpv4Capture(packets, false, 123));
    EXPECT_EQ(Extract({}, micro).m_status, 0);
    EXPECT_EQ(Magic(Written()), kPcapMagic);
    EXPECT_TRUE(ReadCapture(Written()) == ReadCapture(micro));
}

// A little-endian pcap file cut after `frames` records: the file header before each part.
std::pair<std::string, std::string> SplitPcap(const std::string& file, std::size_t frames)
{
    constexpr std::size_t kFileHeader = 24;
    constexpr std::size_t kRecordHeader = 16;
    // Walks from record to record: each one takes its 16-byte header plus its captured length,
    // found 8 bytes into the header. The file must hold at least `frames` records.
    std::size_t at = kFileHeader;
    for (std::size_t frame = 0; frame < frames; ++frame) {
        const auto* length = reinterpret_cast<const std::uint8_t*>(file.data() + at + 8);
        // The top byte is widened before its shift, because a byte is promoted to int and 24
        // places could reach the sign bit.
        at +=
            kRecordHeader + (length[0] | length[1] << 8 | length[2] << 16 | static_cast<std::size_t>(length[3]) << 24);
    }
    // The second part gets a copy of the file header, which makes it a complete capture that can
    // be opened by itself.
    return {file.substr(0, at), file.substr(0, kFileHeader) + file.substr(at)};
}

TEST_F(QelhostExtractTest, ADatagramAcrossRotatedCapturesComesOutWhole)
{
    // The fragmented tunnel calls cut between two fragments of one datagram (frames 51 and 52), read as
    // one analysis: the extraction is the one of the uncut capture, byte for byte.
    const std::string whole = CapturesFile("tunnel/tunnel-answered-fragmented.pcap");
    // The cut after frame 51 leaves the first fragment at the end of a.pcap, and frame 52 becomes
    // the first frame of b.pcap.
    const auto [first, second] = SplitPcap(ReadFile(whole), 51);
    const std::string a = m_folder.Write("a.pcap", first);
    const std::string b = m_folder.Write("b.pcap", second);
    const CProcessResult uncut = Extract({"--call", kSecondCall}, whole);
    ASSERT_EQ(uncut.m_status, 0) << uncut.m_err;
    // Read now, because the next Extract writes to the same path.
    const std::string expected = ReadFile(Written());
    // The first part is passed among the arguments and the second as the input, which Extract puts
    // last, so they are read in their original order.
    const CProcessResult rotated = Extract({"--call", kSecondCall, "--one-analysis", a}, b);
    EXPECT_EQ(rotated.m_status, 0) << rotated.m_err;
    // Frames are numbered within each file: frame 2 of b.pcap is frame 53 of the uncut capture.
    EXPECT_NE(rotated.m_out.find("b.pcap\", \"frame\": 2, \"frames\": [0, 1, 2]"), std::string::npos) << rotated.m_out;
    EXPECT_EQ(ReadFile(Written()), expected);
}

// Calls ReadSelectionTime directly, with no process and no fixture, so exact seconds and
// nanoseconds can be checked for each spelling.
TEST(SelectionTimeTest, EpochTextAndIsoDateTimesReadAsTheSameInstant)
{
    struct CCase {
        const char* m_text;
        std::int64_t m_seconds;
        std::uint32_t m_nanoseconds;
    };
    // Nanoseconds always count forwards from the second, also before the epoch: -2 s plus
    // 750,000,000 ns is -1.25 s. An offset is taken off to reach UTC: 23:13:20.25 at +01:00 is
    // 22:13:20.25, and 17:13 at -0500 is 22:13:00, 20 seconds before 1700000000.
    const CCase cases[] = {
        {"1700000000", 1700000000, 0},
        {"1700000000.000000123", 1700000000, 123},
        {"-2.75", -2, 750000000}, // as tshark prints -1.25 s
        {"2023-11-14T22:13:20Z", 1700000000, 0},
        {"2023-11-14 22:13:20.5", 1700000000, 500000000}, // UTC without an offset
        {"2023-11-14T23:13:20.25+01:00", 1700000000, 250000000},
        {"2023-11-14T17:13-0500", 1699999980, 0}, // seconds left out
        {"2024-02-29T00:00:00Z", 1709164800, 0},  // a leap day
        {"1969-12-31T23:59:59Z", -1, 0},
    };
    for (const CCase& c : cases) {
        CCaptureTime time;
        ASSERT_TRUE(ReadSelectionTime(c.m_text, time)) << c.m_text;
        EXPECT_EQ(time.m_seconds, c.m_seconds) << c.m_text;
        EXPECT_EQ(time.m_nanoseconds, c.m_nanoseconds) << c.m_text;
    }
    // The refusals include a point without digits, a tenth decimal that nanoseconds cannot hold,
    // an exponent, a plus sign, month 13, hour 24, second 60, a date without a time and text left
    // over after the offset.
    for (const char* bad : {"", "1.", "1.0000000001", "1e9", "+5", "2023-13-01T00:00Z", "2023-11-14T24:00Z",
                            "2023-11-14T22:13:20+0100x", "2023-11-14", "2023-11-14T22:13:60Z"}) {
        CCaptureTime time;
        EXPECT_FALSE(ReadSelectionTime(bad, time)) << bad;
    }
}

} // namespace

// A Call-ID no dialogue has is no failure: nothing on standard output, one line on standard error.
TEST_F(QelhostExtractTest, LadderOfAnUnknownCallIdPrintsNothingAndSaysSo)
{
    const CProcessResult result =
        RunBare("", {"--module", CDMA_MODULE_PATH, "-q", "--ladder", "nobody@x", ExampleFile("calls.pcap")});
    EXPECT_EQ(result.m_status, 0) << result.m_err;
    // Other runs with -q print a line for each message picked; with --ladder those lines are
    // absent as well.
    EXPECT_EQ(result.m_out, "");
    EXPECT_EQ(result.m_err, "qelhost: --ladder nobody@x: no SIP dialogue with this Call-ID\n");
}
