// Classic pcap is read in place for the usual forms (from a buffer of the reader's
// own) and through libpcap for the others, and libpcap takes
// over at a frame it must judge: whichever reads it, a file gives the frames and
// the error libpcap itself gives.
#include <gtest/gtest.h>

#include <pcap/pcap.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "DecodeTestSupport.h"
#include "capture/CCaptureSource.h"
#include "capture/CaptureTime.h"
#include "link/LinkLayer.h"

namespace {

// One frame as a reader hands it on: link type, bytes, wire length, time.
struct CFrameSeen {
    std::int32_t m_linkType = 0;
    std::string m_bytes;
    std::uint32_t m_wireLength = 0;
    std::int64_t m_seconds = 0;
    std::uint32_t m_fraction = 0; // as the file's decimals give it
    bool operator==(const CFrameSeen& other) const
    {
        return m_linkType == other.m_linkType && m_bytes == other.m_bytes && m_wireLength == other.m_wireLength &&
               m_seconds == other.m_seconds && m_fraction == other.m_fraction;
    }
};

struct CFile {
    std::vector<CFrameSeen> m_frames;
    std::string m_error; // without the file's name and the frame
};

class CPcapWriter {
public:
    CPcapWriter(bool bigEndian, bool nanoseconds, std::uint32_t linkType, std::uint32_t snapLength = 65535,
                std::uint16_t minor = 4)
        : m_bBigEndian(bigEndian)
    {
        Field(nanoseconds ? 0xA1B23C4D : 0xA1B2C3D4, 4);
        Field(2, 2);
        Field(minor, 2);
        Field(0, 8);
        Field(snapLength, 4);
        Field(linkType, 4);
    }
    CPcapWriter& Frame(std::uint32_t seconds, std::uint32_t fraction, const std::string& bytes)
    {
        return Frame(seconds, fraction, bytes, static_cast<std::uint32_t>(bytes.size()));
    }
    CPcapWriter& Frame(std::uint32_t seconds, std::uint32_t fraction, const std::string& bytes, std::uint32_t wire)
    {
        Field(seconds, 4);
        Field(fraction, 4);
        Field(static_cast<std::uint32_t>(bytes.size()), 4);
        Field(wire, 4);
        m_strBytes += bytes;
        return *this;
    }
    const std::string& Bytes() const { return m_strBytes; }

private:
    void Field(std::uint64_t value, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
            m_strBytes += static_cast<char>(value >> (8 * (m_bBigEndian ? bytes - 1 - i : i)));
    }

    bool m_bBigEndian;
    std::string m_strBytes;
};

std::FILE* MemoryStream(std::string& bytes) { return fmemopen(bytes.data(), bytes.size(), "rb"); }

std::string WithoutFrame(const std::string& error)
{
    const std::size_t colon = error.find(": ", error.find("frame ") == std::string::npos ? 0 : error.find("frame "));
    return colon == std::string::npos ? error : error.substr(colon + 2);
}

CFrameSeen Seen(const CCaptureFrame& frame)
{
    return {frame.m_linkType, std::string(reinterpret_cast<const char*>(frame.m_bytes.m_data), frame.m_bytes.m_size),
            frame.m_wireLength, frame.m_time.m_seconds,
            frame.m_time.m_nanoseconds / (frame.m_time.m_decimals == 9 ? 1U : 1000U)};
}

CFile ReadAll(CCaptureSource& source, bool opened)
{
    CFile file;
    CCaptureFrame frame;
    while (opened && source.Next(frame))
        file.m_frames.push_back(Seen(frame));
    file.m_error = WithoutFrame(source.Error());
    return file;
}

// Through a stream, which the reader buffers.
CFile ReadOurs(std::string bytes)
{
    CCaptureSource source;
    const bool opened = source.Open(MemoryStream(bytes), "mem");
    return ReadAll(source, opened);
}

// A file written and read by its descriptor, as qelhost reads one.
class CFileOnDisk {
public:
    // Named by the test and the process, as ctest runs the tests side by side.
    explicit CFileOnDisk(const std::string& bytes)
        : m_path(::testing::TempDir() + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
                 std::to_string(::getpid()) + ".pcap")
    {
        Append(bytes, std::ios::trunc);
    }
    ~CFileOnDisk() { std::remove(m_path.c_str()); }
    CFileOnDisk(const CFileOnDisk&) = delete;
    CFileOnDisk& operator=(const CFileOnDisk&) = delete;
    void Append(const std::string& bytes, std::ios::openmode mode = std::ios::app) const
    {
        std::ofstream(m_path, std::ios::binary | mode) << bytes;
    }
    void Truncate(std::size_t size) const { ASSERT_EQ(::truncate(m_path.c_str(), static_cast<off_t>(size)), 0); }
    bool Open(CCaptureSource& source) const
    {
        return source.Open(std::make_unique<CDescriptorInput>(::open(m_path.c_str(), O_RDONLY), true, std::string()),
                           "file");
    }

private:
    std::string m_path;
};

// libpcap alone, at the file's own precision.
CFile ReadLibpcap(std::string bytes, bool nanoseconds)
{
    CFile file;
    char message[PCAP_ERRBUF_SIZE] = "";
    pcap_t* handle = pcap_fopen_offline_with_tstamp_precision(
        MemoryStream(bytes), nanoseconds ? PCAP_TSTAMP_PRECISION_NANO : PCAP_TSTAMP_PRECISION_MICRO, message);
    if (handle == nullptr) {
        file.m_error = message;
        return file;
    }
    const int dlt = pcap_datalink(handle);
    const std::int32_t linkType = dlt == DLT_RAW ? kLinkTypeRaw : dlt;
    pcap_pkthdr* header = nullptr;
    const u_char* data = nullptr;
    int result = 0;
    while ((result = pcap_next_ex(handle, &header, &data)) == 1)
        file.m_frames.push_back({linkType, std::string(reinterpret_cast<const char*>(data), header->caplen),
                                 header->len, static_cast<std::int64_t>(header->ts.tv_sec),
                                 static_cast<std::uint32_t>(header->ts.tv_usec)});
    if (result != PCAP_ERROR_BREAK)
        file.m_error = pcap_geterr(handle);
    pcap_close(handle);
    return file;
}

struct CPcapCase {
    const char* m_name;
    std::string m_bytes;
    bool m_bNanoseconds;
    std::size_t m_frames; // libpcap's
};

TEST(PcapReader, EveryFormGivesWhatLibpcapGives)
{
    const std::string ipv4(40, '\x45');
    const std::string sll = std::string("\x00\x00\x00\x01\x00\x06", 6) + std::string(8, 'a') + "\x08" +
                            std::string(1, '\0') + ipv4; // protocol field in network order
    const std::string longFrame(3000, 'x');
    const auto usual = [&](bool bigEndian, bool nanoseconds) {
        return CPcapWriter(bigEndian, nanoseconds, kLinkTypeRaw)
            .Frame(1700000000, 654321, ipv4)
            .Frame(1700000001, 999999, ipv4, 1500)
            .Frame(1700000002, 0, "")
            .Bytes();
    };
    const std::string cut = usual(false, false);
    const CPcapCase cases[] = {
        {"LittleEndianMicroseconds", usual(false, false), false, 3},
        {"BigEndianMicroseconds", usual(true, false), false, 3},
        {"LittleEndianNanoseconds", usual(false, true), true, 3},
        {"BigEndianNanoseconds", usual(true, true), true, 3},
        {"CookedInEitherOrder", CPcapWriter(false, false, kLinkTypeLinuxSll).Frame(1, 2, sll).Frame(3, 4, sll).Bytes(),
         false, 2},
        {"CookedBigEndian", CPcapWriter(true, false, kLinkTypeLinuxSll).Frame(1, 2, sll).Frame(3, 4, sll).Bytes(),
         false, 2},
        {"OlderVersion", CPcapWriter(false, false, kLinkTypeEthernet, 65535, 2).Frame(1, 2, ipv4, 20).Bytes(), false,
         1},
        {"NoSnapshotLength", CPcapWriter(false, false, kLinkTypeEthernet, 0).Frame(1, 2, longFrame).Bytes(), false, 1},
        {"FrameOverTheSnapshotLengthThenMore",
         CPcapWriter(false, false, kLinkTypeEthernet, 1000)
             .Frame(1, 2, ipv4)
             .Frame(3, 4, longFrame)
             .Frame(5, 6, ipv4)
             .Bytes(),
         false, 3},
        {"TimeAfter2038", CPcapWriter(false, false, kLinkTypeRaw).Frame(1, 2, ipv4).Frame(0x90000000, 5, ipv4).Bytes(),
         false, 2},
        {"FrameCutShort", cut.substr(0, cut.size() - 16 - 20), false, 1},
        {"RecordHeaderCutShort", cut.substr(0, cut.size() - 5), false, 2},
        {"FileHeaderCutShort", cut.substr(0, 20), false, 0},
    };
    for (const CPcapCase& c : cases) {
        const CFile expected = ReadLibpcap(c.m_bytes, c.m_bNanoseconds);
        EXPECT_EQ(expected.m_frames.size(), c.m_frames) << c.m_name;
        CCaptureSource source;
        const CFileOnDisk onDisk(c.m_bytes);
        const bool opened = onDisk.Open(source);
        for (const CFile& read : {ReadOurs(c.m_bytes), ReadAll(source, opened)}) {
            EXPECT_TRUE(read.m_frames == expected.m_frames) << c.m_name << ": " << read.m_frames.size() << " frames";
            EXPECT_EQ(read.m_error, expected.m_error) << c.m_name;
        }
    }
}

// Frames across many buffer refills, one far longer than a refill, keep their bytes.
TEST(PcapReader, LongCapturesKeepEveryFrame)
{
    CPcapWriter writer(false, false, kLinkTypeEthernet, 262144);
    for (std::uint32_t i = 0; i < 3000; ++i)
        writer.Frame(i, i, std::string(i == 1500 ? 262144 : 40 + i % 1400, static_cast<char>('a' + i % 26)));
    const CFile expected = ReadLibpcap(writer.Bytes(), false);
    ASSERT_EQ(expected.m_frames.size(), 3000U);
    CCaptureSource source;
    const CFileOnDisk onDisk(writer.Bytes());
    const bool opened = onDisk.Open(source);
    for (const CFile& read : {ReadOurs(writer.Bytes()), ReadAll(source, opened)}) {
        EXPECT_TRUE(read.m_frames == expected.m_frames);
        EXPECT_EQ(read.m_error, "");
    }
}

// A file that grows while it is read (a capture still being written) is read to its
// end, past what was there when it was opened, a frame cut at the old end included.
TEST(PcapReader, AFileThatGrowsIsReadToItsEnd)
{
    const std::string ipv4(40, '\x45');
    CPcapWriter writer(false, false, kLinkTypeRaw);
    writer.Frame(1, 0, ipv4).Frame(2, 0, ipv4);
    const std::string first = writer.Bytes();
    writer.Frame(3, 0, ipv4).Frame(4, 0, ipv4);
    const std::size_t cut = first.size() + 16 + 10; // inside frame 3's bytes
    const CFileOnDisk onDisk(writer.Bytes().substr(0, cut));
    CCaptureSource source;
    ASSERT_TRUE(onDisk.Open(source));
    CCaptureFrame frame;
    ASSERT_TRUE(source.Next(frame));
    onDisk.Append(writer.Bytes().substr(cut));
    std::vector<std::int64_t> seconds{frame.m_time.m_seconds};
    while (source.Next(frame))
        seconds.push_back(frame.m_time.m_seconds);
    EXPECT_EQ(seconds, (std::vector<std::int64_t>{1, 2, 3, 4}));
    EXPECT_EQ(source.Error(), "");
}

// A file cut shorter while it is read (a log rotation's truncation) ends in libpcap's
// error for the frame cut short, as a read loop over the file would: the process
// neither stops on a signal nor hands on bytes that are no longer there.
TEST(PcapReader, AFileCutShorterWhileReadEndsInAnError)
{
    CPcapWriter writer(false, false, kLinkTypeRaw);
    for (std::uint32_t i = 0; i < 4000; ++i)
        writer.Frame(i, 0, std::string(400, '\x45'));
    const CFileOnDisk onDisk(writer.Bytes());
    CCaptureSource source;
    ASSERT_TRUE(onDisk.Open(source));
    CCaptureFrame frame;
    ASSERT_TRUE(source.Next(frame));
    const std::size_t cut = 24 + 1000 * 416 + 100; // inside frame 1001, well past the first buffer
    onDisk.Truncate(cut);
    std::size_t frames = 1;
    while (source.Next(frame))
        ++frames;
    EXPECT_EQ(frames, 1000U);
    EXPECT_NE(source.Error().find("frame 1001: truncated"), std::string::npos) << source.Error();
}

} // namespace
