// qelhost on captures: told apart from recordings by content, read from pipes,
// decoder options, the decoder's summary, and damaged or hostile captures, each
// ending in a clear message with every result before the fault kept.
#include <cstring>
#include <regex>

#include "DecodeTestSupport.h"
#include "PcapngBuilder.h"
#include "QelhostFixture.h"

namespace {

constexpr std::uint32_t kLinkEthernet = 1;
constexpr std::uint32_t kLinkUser0 = 147; // a link type the decoder does not read
constexpr std::uint32_t kSnapshotLength = 65535;

std::size_t Occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

void AppendLittleEndian(std::string& out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The 24-byte header of a little-endian pcap file with microsecond stamps.
std::string PcapHeader(std::uint32_t linkType)
{
    std::string header;
    AppendLittleEndian(header, 0xA1B2C3D4, 4);
    AppendLittleEndian(header, 2, 2);
    AppendLittleEndian(header, 4, 2);
    AppendLittleEndian(header, 0, 8); // time zone and accuracy
    AppendLittleEndian(header, kSnapshotLength, 4);
    AppendLittleEndian(header, linkType, 4);
    return header;
}

// One record: its header with the given captured length, then `bytes` (which may not match it).
std::string PcapRecord(const Bytes& bytes, std::uint32_t capturedLength)
{
    std::string record;
    AppendLittleEndian(record, 1700000000, 4);
    AppendLittleEndian(record, 0, 4);
    AppendLittleEndian(record, capturedLength, 4);
    AppendLittleEndian(record, capturedLength, 4);
    record.append(bytes.begin(), bytes.end());
    return record;
}

std::string PcapRecord(const Bytes& bytes) { return PcapRecord(bytes, static_cast<std::uint32_t>(bytes.size())); }

// A frame of the example: an A11 registration request, one message.
const Bytes& ExampleFrame()
{
    static const Bytes frame = ReadFrames(ExampleFile("ptt-call.pcap")).at(0);
    return frame;
}

class QelhostCaptureTest : public QelhostTest {
protected:
    // qelhost with the test plug-in and its summary.
    CProcessResult RunLoud(const std::vector<std::string>& arguments) const
    {
        std::vector<std::string> all = {"--module", TEST_MODULE_PATH};
        all.insert(all.end(), arguments.begin(), arguments.end());
        return RunBare("", all);
    }
    // A shell command line run in the scratch folder, with QELHOST standing for the executable.
    CProcessResult RunShell(const std::string& command) const
    {
        return RunProcess("/bin/sh", {"-c", "QELHOST='" + std::string(QELHOST_PATH) + "'; " + command}, "",
                          m_folder.Path());
    }
};

// Each process hashes its tables under a secret of its own, so runs that agree show that
// nothing written out follows a table's order: results, counts, trace and shown input.
TEST_F(QelhostCaptureTest, RunsAgreeWhateverTheTablesOrder)
{
    // Streams left unfinished at the end are counted in whatever order the tables hold them.
    const std::string cut = DataFile("cut-short.pcap");
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{ExampleFile("ptt-call.pcap"), DataFile("gre-variants.pcap"), cut},
          {"--trace", ExampleFile("ptt-call.pcap")},
          {"--show-input", DataFile("gre-variants.pcap"), DataFile("bad-escape.pcap")}}) {
        const CProcessResult first = RunLoud(arguments);
        const auto counts = [](const std::string& err) {
            const std::size_t at = err.find(" frames, ");
            return at == std::string::npos ? std::string() : err.substr(at);
        };
        EXPECT_NE(counts(first.m_err), "") << first.m_err;
        for (int run = 0; run < 3; ++run) {
            const CProcessResult again = RunLoud(arguments);
            EXPECT_EQ(again.m_out, first.m_out) << arguments.front();
            EXPECT_EQ(counts(again.m_err), counts(first.m_err)) << arguments.front();
        }
    }
}

TEST_F(QelhostCaptureTest, CapturesAreToldByTheirContentNotTheirName)
{
    const std::string pcap = ReadFile(ExampleFile("ptt-call.pcap"));
    m_folder.Write("call.jsonl", pcap);
    m_folder.Write("call.txt", ReadFile(DataFile("ptt-call.pcapng")));
    // The same frames (other times), compressed.
    m_folder.Write("call.data", ReadFile(DataFile("times-usec.pcap.gz")));
    m_folder.Write("recording.pcap", "{\"TEST_IN\": 3}\n");
    const CProcessResult named = Run("", {ExampleFile("ptt-call.pcap")});
    ASSERT_EQ(named.m_status, 0) << named.m_err;
    EXPECT_EQ(CountLines(named.m_out), 12u);
    EXPECT_EQ(named.m_out.rfind(R"({"n": 1, "frame": 1, )", 0), 0u) << named.m_out;
    // The compressed copy was taken at other times: its lines are compared without them.
    const auto withoutTimes = [](const std::string& lines) {
        return std::regex_replace(lines, std::regex(R"("ts": [0-9.]+, )"), "");
    };
    for (const char* renamed : {"call.jsonl", "call.txt", "call.data"}) {
        const CProcessResult result = Run("", {renamed});
        EXPECT_EQ(withoutTimes(result.m_out), withoutTimes(named.m_out)) << renamed;
        if (std::string(renamed) != "call.data") {
            EXPECT_EQ(result.m_out, named.m_out) << renamed;
        }
        EXPECT_EQ(result.m_status, 0) << renamed << result.m_err;
    }
    // Blank lines begin like a pcapng file, but a recording they stay.
    EXPECT_EQ(Run("\n").m_out, "");
    EXPECT_EQ(CountLines(Run("\n\n{}\n").m_out), 1u);
    EXPECT_EQ(Run("", {"recording.pcap"}).m_out,
              R"({"n": 1, "TEST_OUT": 3, "TEST_COUNT": 1, "TEST_SEEN": 1, "TEST_OUT_SEEN": 3})"
              "\n");
}

TEST_F(QelhostCaptureTest, PipesCarryCapturesAndRecordingsAlike)
{
    const std::string example = ExampleFile("ptt-call.pcap");
    const std::string recording = std::string(EXAMPLES_DIR) + "/ptt-call.jsonl";
    for (const std::string& input : {example, recording, DataFile("two-sections.pcapng.gz")}) {
        const CProcessResult direct = Run("", {input});
        const CProcessResult piped =
            RunShell("cat '" + input + "' | \"$QELHOST\" --module '" + TEST_MODULE_PATH + "' -q -");
        EXPECT_EQ(piped.m_out, direct.m_out) << input;
        EXPECT_EQ(piped.m_err, "") << input;
        EXPECT_EQ(piped.m_status, 0) << input;
    }
    // A pipe that hands over the magic number in pieces.
    const CProcessResult pieces = RunShell("{ head -c 2 '" + example + "'; sleep 0.1; tail -c +3 '" + example +
                                           "'; } | \"$QELHOST\" --module '" + TEST_MODULE_PATH + "' -q -");
    EXPECT_EQ(pieces.m_out, Run("", {example}).m_out);
    // Several captures on one command line: each numbers its frames from 1, messages count on.
    const CProcessResult twice =
        RunShell("cat '" + example + "' | \"$QELHOST\" --module '" + TEST_MODULE_PATH + "' -q '" + example + "' -");
    EXPECT_EQ(CountLines(twice.m_out), 24u);
    EXPECT_NE(twice.m_out.find(R"({"n": 13, "file": "<stdin>", "frame": 1, "ts": 1700000000.000000, )"),
              std::string::npos)
        << twice.m_out;
}

TEST_F(QelhostCaptureTest, TraceLinesNameTheFrame)
{
    const CProcessResult result = Run("", {"--trace", ExampleFile("ptt-call.pcap")});
    EXPECT_EQ(result.m_out.rfind(R"({"n": 1, "frame": 1, "ts": 1700000000.000000, "listener": )", 0), 0u)
        << result.m_out;
    EXPECT_EQ(result.m_status, 0);
}

TEST_F(QelhostCaptureTest, SummaryCountsFramesAndEveryOutcomeByName)
{
    const CProcessResult example = RunLoud({ExampleFile("ptt-call.pcap")});
    EXPECT_TRUE(std::regex_match(
        example.m_err, std::regex(R"(qelhost: 12 messages, [0-9]+ writes, .*\n)"
                                  R"(qelhost: 12 frames, 10 decoded \(ppp-not-ipv4 1, ppp-frame-held 1\)\n)")))
        << example.m_err;
    // Over several captures the counts add up; a clean capture adds frames only.
    const CProcessResult damaged = RunLoud({DataFile("bad-fcs.pcap"), DataFile("link-raw.pcap")});
    EXPECT_NE(damaged.m_err.find("qelhost: 3 frames, 1 decoded (ppp-bad-fcs 2)\n"), std::string::npos) << damaged.m_err;
    // Both PPP frames of bad-fcs.pcap that fail their check are most of its three.
    EXPECT_NE(damaged.m_err.find("qelhost: " + DataFile("bad-fcs.pcap") +
                                 ": 2 of 3 PPP frames fail their FCS: the capture may carry no FCS "
                                 "(--ppp-fcs none reads it so)\n"),
              std::string::npos)
        << damaged.m_err;
    EXPECT_EQ(damaged.m_err.find("link-raw.pcap: "), std::string::npos) << damaged.m_err;
    EXPECT_EQ(example.m_err.find("may carry no FCS"), std::string::npos) << example.m_err;
    // A run of recordings only has no decoder line.
    EXPECT_EQ(RunLoud({std::string(EXAMPLES_DIR) + "/ptt-call.jsonl"}).m_err.find(" decoded"), std::string::npos);
}

TEST_F(QelhostCaptureTest, DecoderOptionsReachTheDecoder)
{
    const std::string badFcs = DataFile("bad-fcs.pcap");
    // Without an FCS to check the damaged frames decode too, their last two bytes read as data.
    const CProcessResult checked = Run("", {"--show-input", badFcs});
    const CProcessResult unchecked = Run("", {"--show-input", "--ppp-fcs", "none", badFcs});
    EXPECT_EQ(Occurrences(checked.m_out, "ATTR_ID_SIP_CALL_ID"), 1u) << checked.m_out;
    EXPECT_EQ(Occurrences(unchecked.m_out, "ATTR_ID_SIP_CALL_ID"), 3u) << unchecked.m_out;

    const std::string example = ExampleFile("ptt-call.pcap");
    const CProcessResult plain = Run("", {"--show-input", example});
    const CProcessResult mapped = Run("", {"--show-input", "--indication", "5060=8", "--indication", "699=9", example});
    const std::string sip = R"("ATTR_ID_INTERNET_PROT_INDICATION": {"i16": 7})";
    const std::string a11 = R"("ATTR_ID_GPRS_UDP_DESTINATIONPORT": {"u16": 699}, "ATTR_ID_GPRS_UDP_SESSION")";
    EXPECT_NE(plain.m_out.find(sip), std::string::npos);
    EXPECT_EQ(mapped.m_out.find(sip), std::string::npos) << "every SIP packet uses port 5060";
    EXPECT_NE(mapped.m_out.find(R"("ATTR_ID_INTERNET_PROT_INDICATION": {"i16": 8})"), std::string::npos);
    EXPECT_NE(mapped.m_out.find(R"("ATTR_ID_INTERNET_PROT_INDICATION": {"i16": 9})"), std::string::npos);
    EXPECT_NE(plain.m_out.find(a11), std::string::npos);
}

TEST_F(QelhostCaptureTest, BadDecoderOptionsAreUsageErrors)
{
    const std::vector<std::vector<std::string>> bad = {
        {"--ppp-fcs", "32"},
        {"--indication", "5060"},
        {"--indication", "70000=8"},
        {"--indication", "5060=40000"},
        {"--indication", "5060=8", "--indication", "5060=9"},
        {"--show-input", "--trace"},
        {"--show-input", "--list"},
    };
    for (const std::vector<std::string>& arguments : bad) {
        const CProcessResult result = Run("", arguments);
        EXPECT_EQ(result.m_status, 2) << arguments.back();
        EXPECT_NE(result.m_err, "") << arguments.back();
        EXPECT_EQ(result.m_out, "") << arguments.back();
    }
    const CProcessResult conflict = Run("", {"--indication", "5060=8", "--indication", "5060=9"});
    EXPECT_EQ(conflict.m_err, "qelhost: --indication 5060=9: expected PORT=CODE (port 0 to 65535, code -32768 to "
                              "32767), one code per port\n");
}

TEST_F(QelhostCaptureTest, ShowInputNeedsNoModule)
{
    // A copy of qelhost in a folder of its own finds no module beside it, and needs none.
    const std::filesystem::path copy = m_folder.Path() / "qelhost";
    std::filesystem::copy_file(QELHOST_PATH, copy);
    const CProcessResult result =
        RunProcess(copy.string(), {"-q", "--show-input", ExampleFile("ptt-call.pcap")}, "", m_folder.Path());
    EXPECT_EQ(result.m_status, 0) << result.m_err;
    EXPECT_EQ(CountLines(result.m_out), 24u) << "a comment and a message line per frame";
}

TEST_F(QelhostCaptureTest, CutShortCaptureKeepsEarlierResultsAndNamesFileAndFrame)
{
    const std::string cut = DataFile("cut-short.pcap");
    const CProcessResult whole = Run("", {ExampleFile("ptt-call.pcap")});
    std::string firstFive = whole.m_out;
    for (std::size_t at = 0, line = 0; at < firstFive.size(); ++at)
        if (firstFive[at] == '\n' && ++line == 5)
            firstFive.resize(at + 1);
    const CProcessResult named = Run("", {cut});
    EXPECT_EQ(named.m_out, firstFive);
    EXPECT_EQ(named.m_err.rfind("qelhost: " + cut + ": frame 6: truncated dump file", 0), 0u) << named.m_err;
    EXPECT_EQ(CountLines(named.m_err), 1u) << named.m_err;
    EXPECT_EQ(named.m_status, 1);

    const CProcessResult piped = RunShell("cat '" + cut + "' | \"$QELHOST\" --module '" + TEST_MODULE_PATH + "' -q -");
    EXPECT_EQ(piped.m_out, firstFive);
    EXPECT_EQ(piped.m_err.rfind("qelhost: <stdin>: frame 6: truncated dump file", 0), 0u) << piped.m_err;
    EXPECT_EQ(piped.m_status, 1);
}

struct CHostileCapture {
    const char* m_name;
    std::string m_content;
    std::size_t m_lines;   // output lines: one per message before the fault
    std::string m_report;  // standard error begins "qelhost: hostile.pcap: " and this
    std::string m_counted; // what the summary counts after the frames read, when any were
    int m_status;
};

void PrintTo(const CHostileCapture& hostile, std::ostream* out) { *out << hostile.m_name; }

std::vector<CHostileCapture> HostileCaptures()
{
    const Bytes& frame = ExampleFrame();
    const std::string header = PcapHeader(kLinkEthernet);
    const std::string good = PcapRecord(frame);
    const std::string pcapng = ReadFile(DataFile("ptt-call.pcapng"));
    // The pcapng example's blocks: section header, interface description, then one per frame.
    const auto blockEnd = [&pcapng](int blocks) {
        std::size_t at = 0;
        for (int i = 0; i < blocks; ++i) {
            std::uint32_t length = 0;
            std::memcpy(&length, pcapng.data() + at + 4, sizeof length); // written little-endian
            at += length;
        }
        return at;
    };
    const std::string gzip = ReadFile(DataFile("times-usec.pcap.gz"));
    const std::string mixed = CPcapngBuilder()
                                  .Section()
                                  .Interface(kLinkEthernet)
                                  .Interface(kLinkUser0)
                                  .Enhanced(0, 0, frame)
                                  .Enhanced(1, 0, frame)
                                  .Enhanced(1, 0, frame)
                                  .Enhanced(0, 0, frame)
                                  .Bytes();
    std::string absurdBlock = pcapng.substr(0, blockEnd(5));
    const std::uint32_t absurd = 0xFFFFFF00;
    std::memcpy(&absurdBlock[blockEnd(4) + 4], &absurd, sizeof absurd);
    return {
        {"AbsurdCaptureLength", header + good + good + PcapRecord(frame, 0xFFFFFFF0), 2,
         "frame 3: invalid packet capture length 4294967280", "2 decoded", 1},
        {"CaptureLengthBeyondTheLargestSnapshot", header + good + PcapRecord(Bytes(300000), 300000), 1,
         "frame 2: invalid packet capture length 300000", "1 decoded", 1},
        {"ZeroLengthFrame", header + good + PcapRecord(Bytes()) + good, 3, "", "2 decoded (link-truncated 1)", 0},
        {"UnknownLinkType", PcapHeader(kLinkUser0) + good + good, 2,
         "frame 1: link type 147 is not one the decoder reads: its frames give messages without attributes\n",
         "0 decoded (link-unsupported 2, unsupported-link-type 147 2)", 0},
        {"UnknownLinkTypeAmongOthers", mixed, 4,
         "frame 2: link type 147 is not one the decoder reads: its frames give messages without attributes\n",
         "2 decoded (link-unsupported 2, unsupported-link-type 147 2)", 0},
        {"GzipCutShort", gzip.substr(0, gzip.size() * 3 / 4), 6, "frame 7: gzip: the compressed data is cut short\n",
         "4 decoded (ppp-not-ipv4 1, ppp-frame-held 1, ppp-frame-incomplete 1)", 1},
        {"TruncatedFileHeader", header.substr(0, 10), 0, "truncated dump file; tried to read 24 file header bytes", "",
         1},
        {"TruncatedRecordHeader", header + good + good.substr(0, 7), 1,
         "frame 2: truncated dump file; tried to read 16 header bytes", "1 decoded", 1},
        {"FrameCutShort", header + good + good.substr(0, 30), 1,
         "frame 2: truncated dump file; tried to read " + std::to_string(frame.size()) + " captured bytes", "1 decoded",
         1},
        {"TruncatedPcapngSectionHeader", pcapng.substr(0, 10), 0,
         "the capture is cut short after 10 bytes of a block, before its length (section header block at byte 0)", "",
         1},
        {"PcapngBlockCutShort", pcapng.substr(0, blockEnd(4) + 20), 2,
         "frame 3: the capture is cut short after 20 of the block's 104 bytes (enhanced packet block at byte 344)",
         "2 decoded", 1},
        {"AbsurdPcapngBlockLength", absurdBlock, 2,
         "frame 3: its length 4294967040 is over the 16 MiB the reader takes (enhanced packet block at byte 344)",
         "2 decoded", 1},
    };
}

class QelhostHostileCaptureTest : public QelhostCaptureTest, public ::testing::WithParamInterface<CHostileCapture> {};

TEST_P(QelhostHostileCaptureTest, EndsInAClearMessageKeepingEveryEarlierResult)
{
    const CHostileCapture& hostile = GetParam();
    m_folder.Write("hostile.pcap", hostile.m_content);
    const CProcessResult result = RunLoud({"hostile.pcap"});
    EXPECT_EQ(result.m_status, hostile.m_status) << result.m_err;
    EXPECT_EQ(CountLines(result.m_out), hostile.m_lines) << result.m_out;
    for (std::size_t n = 1; n <= hostile.m_lines; ++n)
        EXPECT_NE(result.m_out.find("{\"n\": " + std::to_string(n) + ", \"frame\": " + std::to_string(n) + ", "),
                  std::string::npos)
            << n;
    if (!hostile.m_report.empty()) {
        const std::string report = "qelhost: hostile.pcap: " + hostile.m_report;
        EXPECT_EQ(result.m_err.substr(0, report.size()), report) << result.m_err;
    }
    // Damaged or not, the summary follows: the messages, and the frames once the file header was read.
    const std::string lines = std::to_string(hostile.m_lines);
    EXPECT_NE(result.m_err.find("qelhost: " + lines + " messages, "), std::string::npos) << result.m_err;
    if (hostile.m_status == 0 || hostile.m_report.rfind("frame ", 0) == 0) {
        EXPECT_NE(result.m_err.find("qelhost: " + lines + " frames, " + hostile.m_counted + "\n"), std::string::npos)
            << result.m_err;
    }
}

INSTANTIATE_TEST_SUITE_P(Captures, QelhostHostileCaptureTest, ::testing::ValuesIn(HostileCaptures()),
                         [](const auto& info) { return std::string(info.param.m_name); });

} // namespace
