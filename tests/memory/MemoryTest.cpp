// Peak resident memory of the qelhost process (the kernel's own count, from
// wait4) on hostile inputs, each at two sizes, held to the bounds the README's
// memory table gives. Each run is set against a run on a tiny input of the same
// kind, so that what the process costs before any input does not count.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr double kMiB = 1024.0 * 1024.0;

class CScratch {
public:
    CScratch()
    {
        char pattern[] = "/tmp/qel-memory-XXXXXX";
        m_path = ::mkdtemp(pattern);
    }
    ~CScratch() { std::filesystem::remove_all(m_path); }
    CScratch(const CScratch&) = delete;
    CScratch& operator=(const CScratch&) = delete;

    std::string Write(const std::string& name, const std::string& bytes) const
    {
        const std::string path = (m_path / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

private:
    std::filesystem::path m_path;
};

struct CPeak {
    int m_status = -1;
    double m_mib = 0; // peak resident set
};

// The test's own path, to run it as the one that starts qelhost (see main).
std::string g_strSelf;

// qelhost on `input` with the module beside it, output discarded; its exit status and
// peak memory. A forked child counts the pages it shares with its parent until it
// execs, and the kernel keeps that count across the exec, so this large process does
// not start qelhost itself: a fresh, small copy of the test does (see main).
CPeak RunQelhost(const std::string& input)
{
    int pipe[2];
    CPeak peak;
    if (::pipe(pipe) != 0)
        return peak;
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipe[1], STDOUT_FILENO);
        ::execl(g_strSelf.c_str(), g_strSelf.c_str(), "--peak-of", input.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipe[1]);
    char report[64] = {};
    std::size_t got = 0;
    while (got < sizeof report - 1) {
        const ssize_t part = ::read(pipe[0], report + got, sizeof report - 1 - got);
        if (part <= 0)
            break;
        got += static_cast<std::size_t>(part);
    }
    ::close(pipe[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    long kib = 0;
    if (std::sscanf(report, "%d %ld", &peak.m_status, &kib) != 2)
        peak.m_status = -1;
    peak.m_mib = static_cast<double>(kib) / 1024.0;
    return peak;
}

// Runs the tiny and the hostile inputs; the hostile run's growth over the tiny one's, in MiB.
double Growth(const std::string& tiny, const std::string& hostile, int expectedStatus = 0)
{
    const CPeak base = RunQelhost(tiny);
    const CPeak peak = RunQelhost(hostile);
    EXPECT_EQ(base.m_status, 0) << tiny;
    EXPECT_EQ(peak.m_status, expectedStatus) << hostile;
    std::printf("%s: peak %.1f MiB, %.1f MiB over %s\n", hostile.c_str(), peak.m_mib, peak.m_mib - base.m_mib,
                tiny.c_str());
    return peak.m_mib - base.m_mib;
}

// Lines of `perLine` members, each a distinct name no listener reads.
std::string UnreadNames(std::uint32_t names, std::uint32_t perLine)
{
    std::string text;
    char member[32];
    for (std::uint32_t name = 0; name < names; ++name) {
        std::snprintf(member, sizeof member, "%s\"u%07u\": 1", name % perLine == 0 ? "{" : ", ", name);
        text += member;
        if (name % perLine == perLine - 1 || name + 1 == names)
            text += "}\n";
    }
    return text;
}

// README: a name passed over costs 11-21 bytes (its hash, in a table at most three
// quarters full); 3 million cost under 100 MB.
TEST(MemoryTest, DistinctUnreadNamesCostTheirHashesOnly)
{
    const CScratch scratch;
    const std::string tiny = scratch.Write("tiny.jsonl", UnreadNames(100, 100));
    for (const std::uint32_t names : {1500000u, 3000000u}) {
        const double growth = Growth(tiny, scratch.Write("names.jsonl", UnreadNames(names, 100)));
        // The table while it doubles: the old and the new one, 8 + 16 bytes a name at most.
        EXPECT_LT(growth * kMiB, 24.0 * names + 4 * kMiB) << names << " names";
        EXPECT_LT(growth, 100.0);
    }
}

// The line reader's limit, less the newline.
constexpr std::size_t kLongestLine = (std::size_t{16} << 20) - 1;
constexpr std::size_t kMaxElements = 65536;

// Attributes the listeners read: each of them can hold an array of 65,536 elements.
const char* const kReadAttributes[] = {
    "ATTR_ID_ARRAY_NGHBRPNLIST",
    "ATTR_ID_EVDO_ROUTEUPDATE_NEIGHBORLIST_PILOT_PN",
    "ATTR_ID_EVDO_OVERHEAD_SECTORPARAMETERS_PILOT_PN",
    "ATTR_ID_CDMA_MSG_TYPE",
    "ATTR_ID_GRE_KEY",
    "ATTR_ID_A11_PSI",
    "ATTR_ID_IP_DIR",
    "ATTR_ID_GPRS_UDP_SOURCEPORT",
};

// One line of `bytes` bytes: every attribute above as a full array of one-digit
// elements, then a name no listener reads given one array to fill the rest.
std::string ArrayLine(std::size_t bytes)
{
    std::string line = "{";
    for (const char* name : kReadAttributes) {
        line += std::string("\"") + name + "\": [";
        for (std::size_t element = 0; element < kMaxElements; ++element)
            line += element == 0 ? "1" : ",1";
        line += "], ";
    }
    line += "\"FILLER\": [1";
    while (line.size() + 3 < bytes)
        line += ",1";
    line += "]}";
    line.resize(bytes, ' ');
    return line + "\n";
}

// README: a line costs at most 5 bytes per byte while it is read (the line itself and
// the JSON parser's index of its structural characters, 4 bytes each), and each
// element kept 24 bytes in the data state.
TEST(MemoryTest, LongestArrayLineCostsItsParseAndItsElements)
{
    const CScratch scratch;
    const std::string tiny = scratch.Write("tiny.jsonl", "{\"ATTR_ID_GRE_KEY\": [1, 2]}\n");
    const double kept = 24.0 * kMaxElements * (sizeof kReadAttributes / sizeof kReadAttributes[0]);
    for (const std::size_t bytes : {kLongestLine / 2, kLongestLine}) {
        const double growth = Growth(tiny, scratch.Write("array.jsonl", ArrayLine(bytes)));
        EXPECT_LT(growth * kMiB, 5.0 * static_cast<double>(bytes) + kept + 4 * kMiB) << bytes << " bytes";
    }
}

void Append16(std::string& out, std::uint32_t value)
{
    out.push_back(static_cast<char>(value >> 8));
    out.push_back(static_cast<char>(value));
}
void Append32(std::string& out, std::uint32_t value)
{
    Append16(out, value >> 16);
    Append16(out, value & 0xFFFF);
}
void AppendLittle32(std::string& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>(value >> shift));
}

// A raw-IPv4 pcap (RFC 791, GRE RFC 2784/2890) of `streams` GRE keys, each carrying
// an HDLC-framed PPP byte stream (GRE protocol 0x8881) that opens a frame and
// feeds it `frameBytes` bytes in 4 KiB packets, never closing it, one stream after
// the other.
std::string PppStreams(std::uint32_t streams, std::size_t frameBytes)
{
    constexpr std::size_t kPiece = 4096;
    std::string capture;
    for (const std::uint32_t word : {0xA1B2C3D4u, 0x00040002u, 0u, 0u, 65535u, 101u})
        AppendLittle32(capture, word);
    std::uint32_t second = 0;
    for (std::uint32_t key = 0; key < streams; ++key) {
        for (std::size_t fed = 0; fed < frameBytes; fed += kPiece) {
            std::string payload(kPiece, 'A');
            if (fed == 0)
                payload[0] = '\x7E'; // the flag that opens the frame
            std::string packet;
            Append32(packet, 0x45000000u | static_cast<std::uint32_t>(20 + 8 + payload.size()));
            Append32(packet, 0);
            Append32(packet, 0x402F0000u); // TTL 64, protocol 47; the checksum follows
            Append32(packet, 0x0A000001u);
            Append32(packet, 0x0A000002u);
            std::uint32_t sum = 0;
            for (std::size_t i = 0; i < 20; i += 2)
                sum += static_cast<std::uint8_t>(packet[i]) << 8 | static_cast<std::uint8_t>(packet[i + 1]);
            sum = (sum & 0xFFFF) + (sum >> 16);
            sum = (sum & 0xFFFF) + (sum >> 16);
            packet[10] = static_cast<char>(~sum >> 8);
            packet[11] = static_cast<char>(~sum);
            Append32(packet, 0x20008881u); // key present, protocol 0x8881
            Append32(packet, key);
            packet += payload;
            for (const std::uint32_t word :
                 {++second, 0u, static_cast<std::uint32_t>(packet.size()), static_cast<std::uint32_t>(packet.size())})
                AppendLittle32(capture, word);
            capture += packet;
        }
    }
    return capture;
}

// README: a stream costs about 100 bytes and its frame in progress at most 1.5 bytes
// per byte (its buffer as the allocator rounds it); 4,096 streams are kept, and the
// streams that give way give their room back.
TEST(MemoryTest, LongPppStreamsAreBoundedByTheStreamCap)
{
    constexpr std::size_t kFrameBytes = 16 * 1024;
    const CScratch scratch;
    const std::string tiny = scratch.Write("tiny.pcap", PppStreams(1, 4096));
    const double atCap = Growth(tiny, scratch.Write("streams.pcap", PppStreams(4096, kFrameBytes)));
    EXPECT_LT(atCap * kMiB, 4096 * (1.5 * kFrameBytes + 100) + 4 * kMiB);
    const double twice = Growth(tiny, scratch.Write("streams.pcap", PppStreams(8192, kFrameBytes)));
    EXPECT_LT(twice, atCap * 1.1 + 4) << "more streams than the cap hold more room";
}

// README: a capture file is read through a buffer of fixed size, whether our reader or
// libpcap (a link type only libpcap reads) takes its frames, and with threads in blocks of
// a fixed size: a long file costs no more than a shorter one that fills every block.
TEST(MemoryTest, LongCaptureFilesCostNoMoreThanShortOnes)
{
    const auto capture = [](std::uint32_t linkType, std::size_t frames) {
        std::string bytes;
        for (const std::uint32_t word : {0xA1B2C3D4u, 0x00040002u, 0u, 0u, 65535u, linkType})
            AppendLittle32(bytes, word);
        const std::string frame(1400, '\x45');
        for (std::uint32_t i = 0; i < frames; ++i) {
            for (const std::uint32_t word : {i, 0u, 1400u, 1400u})
                AppendLittle32(bytes, word);
            bytes += frame;
        }
        return bytes;
    };
    const CScratch scratch;
    for (const std::uint32_t linkType : {101u, 147u}) {
        // 16 MiB of frames, then 64 MiB. The threads' peaks vary by a few MiB from run to run, whatever
        // the length; keeping a frame's bytes would take 48 MiB more.
        const std::string shorter = scratch.Write("short.pcap", capture(linkType, 12000));
        EXPECT_LT(Growth(shorter, scratch.Write("long.pcap", capture(linkType, 48000))), 8) << linkType;
    }
}

} // namespace

// With "--peak-of INPUT": runs qelhost on INPUT and prints its exit status and peak
// resident memory in KiB (wait4's, kibibytes on Linux); otherwise the tests.
int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--peak-of") {
        const pid_t child = ::fork();
        if (child == 0) {
            const int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, STDIN_FILENO);
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
            ::execl(QELHOST_PATH, QELHOST_PATH, "-q", argv[2], static_cast<char*>(nullptr));
            ::_exit(127);
        }
        int status = 0;
        rusage usage{};
        if (child < 0 || ::wait4(child, &status, 0, &usage) != child)
            return 1;
        std::printf("%d %ld\n", WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), usage.ru_maxrss);
        return 0;
    }
    g_strSelf = argv[0];
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
