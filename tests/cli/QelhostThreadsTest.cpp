// --threads N changes how fast, never what: for every input and every kind of output,
// the lines, the report, the summary, the errors and the exit status are those of one
// thread, byte for byte. Recordings are parsed in blocks of lines, so the generated
// one here puts what the parsers share (new names, a first array, a malformed line, a
// listener's failure) across and beside the edges of its blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "QelhostFixture.h"

using namespace std::string_literals;

namespace fs = std::filesystem;

namespace {

const std::vector<const char*> kThreadCounts = {"2", "8"};

// The run's figures of time and speed, the only part of the summary that may differ.
std::string WithoutTimes(const std::string& text)
{
    static const std::regex kTimes("[0-9.]+ s, [0-9]+ messages/s");
    return std::regex_replace(text, kTimes, "T s, R messages/s");
}

struct COutcome {
    std::string m_out;
    std::string m_err;
    int m_status = -1;
    std::string m_files; // what the run wrote into its folder's `written/`, by name
};

// qelhost ARGUMENTS --threads N run in `folder`, `input` on standard input; "@" in an
// argument stands for the folder's `written/`, emptied first.
COutcome RunWith(const std::vector<std::string>& arguments, const std::string& threads, const fs::path& folder,
                 const std::string& input = "")
{
    const fs::path written = folder / "written";
    fs::remove_all(written);
    fs::create_directory(written);
    std::vector<std::string> all = {"--threads", threads};
    for (const std::string& argument : arguments)
        all.push_back(argument == "@"      ? written.string()
                      : argument[0] == '@' ? (written / argument.substr(1)).string()
                                           : argument);
    const CProcessResult result = RunProcess(QELHOST_PATH, all, input, folder);
    COutcome outcome{result.m_out, WithoutTimes(result.m_err), result.m_status, {}};
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(written))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files)
        outcome.m_files += file.filename().string() + ":\n" + ReadFile(file);
    return outcome;
}

// Each thread count against one thread.
void ExpectSameForEveryThreadCount(const std::vector<std::string>& arguments, const fs::path& folder,
                                   const std::string& input = "",
                                   const std::vector<const char*>& threadCounts = kThreadCounts)
{
    const COutcome one = RunWith(arguments, "1", folder, input);
    for (const char* threads : threadCounts) {
        const COutcome many = RunWith(arguments, threads, folder, input);
        std::string what = "--threads " + std::string(threads);
        for (const std::string& argument : arguments)
            what += " " + argument;
        EXPECT_EQ(many.m_status, one.m_status) << what;
        EXPECT_EQ(many.m_err, one.m_err) << what;
        EXPECT_TRUE(many.m_out == one.m_out) << what << ": the lines differ";
        EXPECT_TRUE(many.m_files == one.m_files) << what << ": the files written differ";
    }
}

// A value of every kind a line of output spells its own way, by line: a number, a text with
// escapes and UTF-8, a value whose status says it is absent, a double, a 64-bit integer
// beyond a double's precision (shown with -e: no listener reads the attribute).
std::string MixedValue(int line)
{
    switch (line % 5) {
    case 0:
        return std::to_string(line);
    case 1:
        return R"("t\"\u00e9\u0001 )" + std::to_string(line) + "\"";
    case 2:
        return R"({"u32": 5, "status": 2})";
    case 3:
        return std::to_string(line) + ".25";
    default:
        return R"({"i64": -9007199254740993})";
    }
}

// A recording of several blocks for the test plug-in. Around its block edges (every
// 2048 lines, when the reader has them) it has values of every kind, a name first met (unread, so reported
// at its line), reset and initialize records, carried values, times, a malformed line,
// lines too long for the parsing threads (the one that reads in order takes them) and a
// listener's failure that ends the run while the next block is being parsed. An
// attribute given as a scalar is first given as an array in the third block, the first
// that threads parse knowing the names: it prints as an array only from there.
std::string BlockEdgeRecording()
{
    std::string text;
    for (int line = 1; line <= 7000; ++line) {
        std::string record = "{\"TEST_IN\": " + std::to_string(line);
        if (line % 7 == 0)
            record += ", \"TEST_CARRIED\": " + std::to_string(line) + ", \"ATTR_ID_SIP_REASON\": " + MixedValue(line);
        if (line % 3 == 0)
            record += ", \"@ts\": 1700000000." + std::to_string(100000 + line);
        if (line == 2047 || line == 4100)
            record += ", \"LATE_NAME_" + std::to_string(line) + "\": 1";
        if (line == 10 || line == 4995 || line == 5003)
            record += ", \"LATE_ARRAY\": 5";
        if (line == 4998 || line == 6000)
            record += ", \"LATE_ARRAY\": [1, 2]";
        if (line % 500 == 0)
            record += ", \"TEST_PNS\": [" + std::to_string(line % 20) + ", 3]";
        if (line == 3500 || line == 3502)
            record += ", \"LONG_TEXT\": \"" + std::string(70000, 'x') + "\"";
        if (line == 5500)
            record += ", \"TEST_THROW\": 1";
        record += "}";
        if (line == 2048 || line == 5000)
            record = R"({"@": "reset"})";
        if (line == 4096)
            record = R"({"@": "initialize", "TEST_DECLINE": 0})";
        if (line == 3000 || line == 6144)
            record = R"({"TEST_IN": 1,)";
        if (line == 3001)
            record = "# a comment";
        text += record + "\n";
    }
    return text;
}

class QelhostThreadsTest : public QelhostTest {};

TEST_F(QelhostThreadsTest, EveryOutputOfARecordingAcrossBlocksIsTheSame)
{
    const std::string recording = m_folder.Write("edges.jsonl", BlockEdgeRecording());
    const std::vector<std::vector<std::string>> kOutputs = {
        {},
        {"--skip-bad"},
        {"--skip-bad", "--trace"},
        {"--skip-bad", "--show-input"},
        {"--skip-bad", "-e", "ATTR_ID_SIP_REASON", "--int64-as-string"},
        {"--skip-bad", "-e", "ATTR_ID_SIP_REASON", "-l"},
        {"--skip-bad", "--report", "@", "-o", "@lines"},
        {"--skip-bad", "--one-analysis", "-l"},
    };
    for (const std::vector<std::string>& output : kOutputs) {
        std::vector<std::string> arguments = {"--module", TEST_MODULE_PATH};
        arguments.insert(arguments.end(), output.begin(), output.end());
        std::vector<std::string> twice = arguments;
        arguments.push_back(recording);
        ExpectSameForEveryThreadCount(arguments, m_folder.Path());
        // From a pipe, and as the second of two inputs, where the names are met already.
        twice.insert(twice.end(), {"-", recording});
        ExpectSameForEveryThreadCount(twice, m_folder.Path(), BlockEdgeRecording());
    }
    // The run is what it claims: the failure ends it at its line, after every line before it.
    const COutcome one = RunWith({"--module", TEST_MODULE_PATH, "--skip-bad", recording}, "1", m_folder.Path());
    EXPECT_NE(one.m_err.find("edges.jsonl:5500: CListenerTestCopy OnMessage failed"), std::string::npos) << one.m_err;
    EXPECT_NE(one.m_err.find("edges.jsonl:2047: attribute \"LATE_NAME_2047\" is not read"), std::string::npos);
    EXPECT_NE(one.m_out.find("\"n\": 5494,"), std::string::npos);
}

TEST_F(QelhostThreadsTest, ExamplesGiveTheSameOutputs)
{
    const std::string examples = EXAMPLES_DIR;
    // With threads the session report runs on a thread of its own: every way of looking at it (its
    // files, its page, the calls table, a first pass's learner, which keeps it inline).
    const std::vector<std::vector<std::string>> kReports = {
        {"--report", "@", "--html", "@page.html", "-o", "@lines"},
        {"--calls", "--indication", "5062=8"},
        {"--state", "completed", "--report", "@", "-o", "@lines"},
    };
    for (const char* input : {"/ptt-call.jsonl", "/neighbour-lists.jsonl", "/ptt-call.pcap", "/calls.pcap"}) {
        ExpectSameForEveryThreadCount({examples + input}, m_folder.Path());
        for (std::vector<std::string> arguments : kReports) {
            arguments.push_back(examples + input);
            ExpectSameForEveryThreadCount(arguments, m_folder.Path());
        }
    }
    ExpectSameForEveryThreadCount({"--show-input", "-w", "@picked.pcap", "-f", "udp", examples + "/ptt-call.pcap"},
                                  m_folder.Path());
}

// Many tunnels open at the end of the input, some deregistered, their keys not in the order they begin:
// closed together at the end, in the report's thread or inline.
std::string ManyTunnelsRecording(std::uint32_t tunnels)
{
    std::ostringstream text;
    for (std::uint32_t i = 0; i < tunnels; ++i) {
        const std::uint32_t key = (i * 7919U) % 100003U + 1U;
        const std::string ts = std::to_string(1000 + i / 10) + "." + std::to_string(i % 10);
        text << "{\"@ts\": " << ts << R"(, "ATTR_ID_GRE_KEY": {"u32": )" << key << R"(}, "ATTR_ID_IP_DIR": {"u8": )"
             << 1 + i % 2 << R"(}, "ATTR_ID_INTERNET_PROT_INDICATION": {"i16": )" << i % 3 * 2 + 7 << "}}\n";
        if (i % 4 == 0)
            text << "{\"@ts\": " << ts << R"(, "ATTR_ID_A11_MESSAGE_TYPE": {"u8": 1}, "ATTR_ID_A11_PSI": {"u32": )"
                 << key << R"(}, "ATTR_ID_A11_LIFETIME": {"u16": 0}})"
                 << "\n";
    }
    return text.str();
}

TEST_F(QelhostThreadsTest, TunnelsOpenAtTheEndGiveTheSameRecords)
{
    const std::string recording = m_folder.Write("tunnels.jsonl", ManyTunnelsRecording(1500));
    for (const char* format : {"jsonl", "csv"}) {
        const std::vector<std::string> report = {"-q", "--report", "@", "--report-format", format};
        for (const std::vector<std::string>& inputs :
             std::vector<std::vector<std::string>>{{recording, recording}, {"--one-analysis", recording, recording}}) {
            std::vector<std::string> arguments = report;
            arguments.insert(arguments.end(), inputs.begin(), inputs.end());
            ExpectSameForEveryThreadCount(arguments, m_folder.Path());
        }
    }
    const COutcome one = RunWith({"-q", "--report", "@", recording}, "4", m_folder.Path());
    EXPECT_EQ(one.m_status, 0) << one.m_err;
    const std::string tunnels = ReadFile(m_folder.Path() / "written" / "tunnels.jsonl");
    EXPECT_EQ(std::count(tunnels.begin(), tunnels.end(), '\n'), 1500) << "a line a tunnel";
}

// The example call's messages again and again, each copy's Call-IDs its own: SIP messages and tasks
// for many of the report's blocks, so that their lines, spelt elsewhere a block at a time, come
// back in order.
std::string ManyCallsRecording(std::uint32_t copies)
{
    std::istringstream example(ReadFile(std::string(EXAMPLES_DIR) + "/ptt-call.jsonl"));
    std::string call;
    for (std::string line; std::getline(example, line);)
        if (!line.empty() && line[0] != '#')
            call += line + "\n";
    std::string text;
    for (std::uint32_t i = 0; i < copies; ++i) {
        const std::string copy = "-" + std::to_string(i) + "@";
        text += std::regex_replace(call, std::regex("(\"ATTR_ID_SIP_CALL_ID\": \"[^@\"]*)@"), "$1" + copy);
    }
    return text;
}

TEST_F(QelhostThreadsTest, ManySipMessagesGiveTheSameRecords)
{
    const std::string recording = m_folder.Write("calls.jsonl", ManyCallsRecording(1500));
    for (const char* format : {"jsonl", "csv"})
        ExpectSameForEveryThreadCount({"-q", "--report", "@", "--report-format", format, recording}, m_folder.Path());
    const COutcome one = RunWith({"-q", "--report", "@", recording}, "4", m_folder.Path());
    EXPECT_EQ(one.m_status, 0) << one.m_err;
    const std::string messages = ReadFile(m_folder.Path() / "written" / "messages.jsonl");
    const std::string tasks = ReadFile(m_folder.Path() / "written" / "tasks.jsonl");
    EXPECT_EQ(std::count(messages.begin(), messages.end(), '\n'), 4 * 1500) << "a line a SIP message";
    EXPECT_EQ(std::count(tasks.begin(), tasks.end(), '\n'), 2 * 1500) << "a line a task";
}

void AppendBig(std::string& out, std::uint32_t value, int bytes)
{
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8)
        out.push_back(static_cast<char>(value >> shift));
}

// An IPv4 header (RFC 791) with its checksum, before `payload`; `fragment` is the flags and offset word.
std::string Ipv4(std::uint32_t source, std::uint32_t destination, std::uint8_t protocol, const std::string& payload,
                 std::uint16_t identification = 0, std::uint16_t fragment = 0)
{
    std::string header;
    AppendBig(header, 0x4500, 2);
    AppendBig(header, static_cast<std::uint32_t>(20 + payload.size()), 2);
    AppendBig(header, identification, 2);
    AppendBig(header, fragment, 2);
    AppendBig(header, 0x4000u | protocol, 2);
    AppendBig(header, 0, 2);
    AppendBig(header, source, 4);
    AppendBig(header, destination, 4);
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < header.size(); i += 2)
        sum += static_cast<std::uint32_t>(static_cast<std::uint8_t>(header[i]) << 8 |
                                          static_cast<std::uint8_t>(header[i + 1]));
    sum = (sum & 0xFFFF) + (sum >> 16);
    sum = (sum & 0xFFFF) + (sum >> 16);
    header[10] = static_cast<char>(~sum >> 8);
    header[11] = static_cast<char>(~sum);
    return header + payload;
}

// A UDP datagram (RFC 768) without a checksum.
std::string Udp(std::uint16_t source, std::uint16_t destination, const std::string& data)
{
    std::string datagram;
    for (const std::uint32_t field :
         {std::uint32_t{source}, std::uint32_t{destination}, static_cast<std::uint32_t>(8 + data.size()), 0u})
        AppendBig(datagram, field, 2);
    return datagram + data;
}

// An inner packet of the tunnel: UDP, a SIP request (texts to carry) on some.
std::string InnerPacket(std::uint32_t index)
{
    const std::string data = index % 5 == 0 ? "INVITE sip:a@b SIP/2.0\r\nCall-ID: c" + std::to_string(index) +
                                                  "@x\r\nCSeq: 1 INVITE\r\nFrom: <sip:a@b>\r\nTo: <sip:d@e>\r\n\r\n"
                                            : std::string(8 + index % 23, static_cast<char>(index));
    return Ipv4(0xC0A80001u + index % 7, 0xC0A80101u, 17, Udp(index % 5 == 0 ? 5060 : 40000, 5060, data));
}

// A PPP frame of an IPv4 packet (RFC 1661, without FCS: read with --ppp-fcs none), escaped as RFC 1662 has it.
std::string EscapedPpp(const std::string& packet)
{
    std::string escaped;
    for (const char byte : "\xFF\x03\x00\x21"s + packet) {
        if (byte == '\x7E' || byte == '\x7D') {
            escaped.push_back('\x7D');
            escaped.push_back(static_cast<char>(byte ^ 0x20));
        } else {
            escaped.push_back(byte);
        }
    }
    return escaped;
}

// A raw-IPv4 pcap of GRE tunnels (RFC 2784/2890) carrying HDLC-like framed PPP (protocol 0x8881), made so that
// frames decoded apart must meet what earlier frames left: PPP frames spanning GRE packets (opened, continued,
// closed, a flag opening a packet of a stream with a frame in progress, packets without a flag, empty ones), more
// streams than are kept (those fed rarely give way, frames in progress with them), IPv4 fragments inside and
// outside the tunnel (one pair across each edge of a 4096-frame block), packets cut short by the capture and IPv4
// inside GRE alone.
std::string TunnelCapture(std::uint32_t frames)
{
    std::string capture;
    for (const std::uint32_t word : {0xA1B2C3D4u, 0x00040002u, 0u, 0u, 65535u, 101u})
        for (int shift = 0; shift < 32; shift += 8)
            capture.push_back(static_cast<char>(word >> shift));
    const auto record = [&capture](std::uint32_t index, const std::string& packet, std::size_t cut) {
        const auto captured = static_cast<std::uint32_t>(packet.size() - cut);
        for (const std::uint32_t word :
             {1700000000u + index / 100, index % 100 * 10000u, captured, static_cast<std::uint32_t>(packet.size())})
            for (int shift = 0; shift < 32; shift += 8)
                capture.push_back(static_cast<char>(word >> shift));
        capture += packet.substr(0, captured);
    };
    const auto gre = [](std::uint32_t key, std::uint16_t protocol, const std::string& payload) {
        std::string packet;
        AppendBig(packet, 0x2000, 2);
        AppendBig(packet, protocol, 2);
        AppendBig(packet, key, 4);
        return packet + payload;
    };
    // The next payload of each busy stream follows one script, so that each stream meets every step.
    const std::string kScript = "WOCTOMCHLEOCWOOEMCW";
    std::vector<std::size_t> steps(8);
    std::string heldFragment; // an outer fragment's second half, for the next frame
    for (std::uint32_t index = 0; index < frames; ++index) {
        const std::string frame = EscapedPpp(InnerPacket(index));
        const std::size_t half = frame.size() / 2;
        // A third of the frames in eight busy streams; each other frame in a stream of its own, fed once.
        const bool busy = index % 3 == 0;
        const std::uint32_t key = busy ? 1 + index / 3 % 8 : 1000 + index;
        const char step = busy ? kScript[steps[index / 3 % 8]++ % kScript.size()] : "OWC"[index / 3 % 3];
        std::string payload;
        switch (step) {
        case 'W':
            payload = "\x7E" + frame + "\x7E";
            break; // whole
        case 'T':
            payload = "\x7E" + frame + "\x7E" + frame + "\x7E";
            break; // two whole
        case 'O':
            payload = "\x7E" + frame.substr(0, half);
            break; // opens a frame
        case 'M':
            payload = frame.substr(0, half);
            break; // no flag
        case 'C':
            payload = frame.substr(half) + "\x7E";
            break; // closes
        case 'H':
            payload = "\x7E" + frame + "\x7E" + frame.substr(0, half);
            break; // whole, then opens
        case 'L':
            payload = frame.substr(half) + "\x7E" + frame + "\x7E";
            break; // closes, then whole
        default:
            break; // empty
        }
        std::uint16_t protocol = 0x8881;
        std::uint32_t tunnelKey = key;
        if (index % 53 == 7 || index % 53 == 8) {
            // An inner datagram in two fragments, in whole frames of one stream of its own.
            const std::uint32_t datagram = index / 53;
            const std::string body = InnerPacket(datagram * 53 + 7).substr(20);
            const bool first = index % 53 == 7;
            const std::string inner = Ipv4(0xC0A80009u, 0xC0A80101u, 17, first ? body.substr(0, 16) : body.substr(16),
                                           static_cast<std::uint16_t>(datagram), first ? 0x2000 : 2);
            payload = "\x7E" + EscapedPpp(inner) + "\x7E";
            tunnelKey = 999;
        } else if (index % 41 == 3) {
            protocol = 0x0800; // IPv4 inside GRE alone
            payload = InnerPacket(index);
        }
        const std::string outer = Ipv4(0x0A000001u + tunnelKey % 3, 0x0A000100u, 47, gre(tunnelKey, protocol, payload));
        if (!heldFragment.empty()) {
            record(index, heldFragment, 0);
            heldFragment.clear();
            continue;
        }
        if (index % 97 == 11 || index == 4095 || index == 8191) {
            // The outer packet in two fragments, the second in the next frame.
            const std::string body = outer.substr(20);
            const std::size_t first = body.size() / 16 * 8;
            record(index,
                   Ipv4(0x0A000001u, 0x0A000100u, 47, body.substr(0, first), static_cast<std::uint16_t>(index), 0x2000),
                   0);
            heldFragment = Ipv4(0x0A000001u, 0x0A000100u, 47, body.substr(first), static_cast<std::uint16_t>(index),
                                static_cast<std::uint16_t>(first / 8));
            continue;
        }
        record(index, outer, index % 101 == 5 ? 6 : 0);
    }
    return capture;
}

TEST_F(QelhostThreadsTest, TunnelCapturesAcrossBlocksGiveTheSameOutputs)
{
    const std::string whole = TunnelCapture(10000);
    const std::string capture = m_folder.Write("tunnels.pcap", whole);
    // Cut in a frame of the third block: the frames before it stand, then the error.
    const std::string cut = m_folder.Write("cut.pcap", whole.substr(0, whole.size() * 9 / 10));
    const std::vector<std::vector<std::string>> kOutputs = {
        {capture},
        {"-e", "ATTR_ID_SIP_CALL_ID", "--show-input", cut},
        {"--report", "@", "-o", "@lines", capture},
        {"--one-analysis", "--trace", cut, capture},
    };
    for (std::vector<std::string> arguments : kOutputs) {
        arguments.insert(arguments.begin(), {"--ppp-fcs", "none", "--indication", "40000=9"});
        ExpectSameForEveryThreadCount(arguments, m_folder.Path());
    }
    // The capture is what it claims: every kind of frame it is made to hold is met.
    const COutcome one = RunWith({"--ppp-fcs", "none", capture}, "1", m_folder.Path());
    for (const char* outcome : {"ppp-frame-held", "ppp-frame-incomplete", "ppp-unsynchronised", "ipv4-fragment",
                                "inner-ipv4-fragment", "ipv4-cut-short"})
        EXPECT_NE(one.m_err.find(outcome), std::string::npos) << outcome << " in " << one.m_err;
}

// The fuzzers' corpora, each file alone, so that each error and exit status is its own
// (against the most threads only: the runs above try two counts), in shards, which the
// test runner may run side by side.
constexpr int kShards = 8;
constexpr const char* kCorpora[] = {"fuzz_recording_reader", "fuzz_capture_reader"};

class QelhostThreadsCorpusTest : public QelhostTest,
                                 public testing::WithParamInterface<std::tuple<const char*, int>> {};

TEST_P(QelhostThreadsCorpusTest, EachInputGivesTheSameOutput)
{
    const fs::path corpus = fs::path(FUZZ_CORPUS_DIR) / std::get<0>(GetParam());
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(corpus))
        files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty()) << corpus;
    for (std::size_t index = static_cast<std::size_t>(std::get<1>(GetParam())); index < files.size(); index += kShards)
        ExpectSameForEveryThreadCount({files[index].string()}, m_folder.Path(), "", {"8"});
}

INSTANTIATE_TEST_SUITE_P(Corpora, QelhostThreadsCorpusTest,
                         testing::Combine(testing::ValuesIn(kCorpora), testing::Range(0, kShards)),
                         [](const testing::TestParamInfo<QelhostThreadsCorpusTest::ParamType>& info) {
                             return std::string(std::get<0>(info.param)) + "_shard" +
                                    std::to_string(std::get<1>(info.param));
                         });

TEST_F(QelhostThreadsTest, CorpusRecordingsReadAsOneRunGiveTheSameOutput)
{
    std::vector<std::string> arguments;
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(FUZZ_CORPUS_DIR) / "fuzz_recording_reader"))
        arguments.push_back(entry.path().string());
    std::sort(arguments.begin(), arguments.end());
    arguments.insert(arguments.begin(), {"--skip-bad", "--trace", "--one-analysis"});
    ExpectSameForEveryThreadCount(arguments, m_folder.Path());
}

} // namespace
