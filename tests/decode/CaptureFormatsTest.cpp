// Capture files of every form read alike: pcap and pcapng, plain or gzip-compressed,
// pcapng sections with their own byte order and interfaces, every time resolution,
// and damage anywhere ending in an error after every whole frame before it.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "DecodeTestSupport.h"
#include "PcapngBuilder.h"
#include "capture/CCaptureSource.h"
#include "capture/CaptureTime.h"
#include "capture/PcapngFormat.h"
#include "link/LinkLayer.h"

namespace {

// A frame with its bytes copied out, so that it can still be compared after the source has moved
// on. Time is compared as text, which makes a different number of decimals a difference even for
// the same instant.
struct CFrameCopy {
    std::uint64_t m_number = 0;
    std::int32_t m_linkType = 0;
    Bytes m_bytes;
    // The length on the wire, which exceeds m_bytes.size() when the capture holds only part of the
    // frame.
    std::uint32_t m_wireLength = 0;
    std::string m_time; // EpochText
    bool operator==(const CFrameCopy& other) const
    {
        return m_number == other.m_number && m_linkType == other.m_linkType && m_bytes == other.m_bytes &&
               m_wireLength == other.m_wireLength && m_time == other.m_time;
    }
};

// What one pass over a capture gave. Frames read before an error are kept next to it, and an empty
// m_error means the capture ended properly.
struct CReadAll {
    bool m_bOpened = false;
    std::vector<CFrameCopy> m_frames;
    std::string m_error;
};

// Calls Next until it returns false, which marks the end as well as an error; Error tells the two
// apart afterwards. When opening failed Next is never called, and the error of the opening is
// returned.
CReadAll ReadAll(CCaptureSource& source, bool opened)
{
    CReadAll read;
    read.m_bOpened = opened;
    CCaptureFrame frame;
    // The same CCaptureFrame is filled on each turn, so the bytes behind its pointer are copied
    // before the next call.
    while (opened && source.Next(frame))
        read.m_frames.push_back({frame.m_number, frame.m_linkType,
                                 Bytes(frame.m_bytes.m_data, frame.m_bytes.m_data + frame.m_bytes.m_size),
                                 frame.m_wireLength, EpochText(frame.m_time)});
    read.m_error = source.Error();
    return read;
}

CReadAll ReadFile(const std::string& path)
{
    CCaptureSource source;
    const bool opened = source.Open(path);
    return ReadAll(source, opened);
}

// The bytes read as a file named "mem".
CReadAll ReadBytes(const std::string& bytes)
{
    // fmemopen works on the caller's buffer without copying it, so this copy must outlive the
    // stream. It is declared ahead of source, and is therefore destroyed after it.
    std::string copy = bytes.empty() ? std::string(1, '\0') : bytes;
    std::FILE* stream = fmemopen(copy.data(), bytes.size(), "rb");
    if (stream == nullptr) // glibc refuses an empty buffer: an empty stream instead
        stream = std::tmpfile();
    CCaptureSource source;
    // The name given here opens every error message, which is why the expected texts start with
    // "mem: ".
    const bool opened = source.Open(stream, "mem");
    return ReadAll(source, opened);
}

std::string FileBytes(const std::string& path)
{
    // Binary mode, because the tests cut these bytes at exact offsets.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::vector<std::int32_t> LinkTypes(const CReadAll& read)
{
    std::vector<std::int32_t> types;
    for (const CFrameCopy& frame : read.m_frames)
        types.push_back(frame.m_linkType);
    return types;
}

// 22 bytes, deliberately not a multiple of four: a pcapng block pads them to 24, and comparing a
// frame with kFrame shows that the two padding bytes are left out.
const Bytes kFrame = Hex("45 00 00 14 00 01 00 00 40 11 00 00 0a 00 00 01 0a 00 00 02 aa bb");

TEST(CaptureFormats, TheSameCaptureInEveryFormGivesTheSameFrames)
{
    // Each pair is a reference and another form of the same capture: another format, compressed,
    // or compressed as two gzip members in a row. Numbers, link types, bytes, wire lengths and
    // time texts must all agree.
    const std::pair<std::string, std::string> pairs[] = {
        {DataFile("times-nsec.pcap"), DataFile("times-nsec.pcapng")},
        {ExampleFile("ptt-call.pcap"), DataFile("ptt-call.pcapng")},
        {DataFile("times-usec.pcap"), DataFile("times-usec.pcap.gz")},
        {DataFile("times-usec.pcap"), DataFile("times-usec-two-members.pcap.gz")},
        {DataFile("two-sections.pcapng"), DataFile("two-sections.pcapng.gz")},
    };
    for (const auto& [reference, other] : pairs) {
        const CReadAll expected = ReadFile(reference);
        const CReadAll read = ReadFile(other);
        ASSERT_TRUE(expected.m_error.empty() && read.m_error.empty()) << expected.m_error << read.m_error;
        // Without this, two captures that both gave no frames would count as equal.
        EXPECT_GT(read.m_frames.size(), 1U) << other;
        EXPECT_TRUE(read.m_frames == expected.m_frames) << other;
    }
}

TEST(CaptureFormats, TimesKeepTheDecimalsOfTheFile)
{
    // Microseconds print 6 decimals; a nanosecond pcap is opened at nanoseconds, not cut to microseconds.
    const std::pair<const char*, const char*> files[] = {
        {"times-usec.pcap", "1700000000.654321"},
        {"times-nsec.pcap", "1700000000.654321987"},
        {"times-nsec.pcapng", "1700000000.654321987"},
    };
    for (const auto& [name, first] : files) {
        const CReadAll read = ReadFile(DataFile(name));
        // Has to stop the test here, since front() on an empty list is undefined.
        ASSERT_FALSE(read.m_frames.empty()) << name;
        EXPECT_EQ(read.m_frames.front().m_time, first) << name;
    }
}

TEST(CaptureFormats, EachFrameTakesItsOwnInterfacesLinkType)
{
    const CReadAll mixed = ReadFile(DataFile("mixed-link.pcapng"));
    ASSERT_EQ(mixed.m_error, "");
    const std::vector<std::int32_t> first = {kLinkTypeEthernet, kLinkTypeLinuxSll, kLinkTypeEthernet,
                                             kLinkTypeLoop,     kLinkTypeEthernet, kLinkTypeRaw};
    // Also guards the range of six taken from the list of link types below.
    ASSERT_EQ(mixed.m_frames.size(), 15U);
    const std::vector<std::int32_t> types = LinkTypes(mixed);
    EXPECT_EQ(std::vector<std::int32_t>(types.begin(), types.begin() + 6), first);

    // Two sections of opposite byte order: the second's interface 0 is its own.
    const std::string bytes = CPcapngBuilder(true)
                                  .Section()
                                  .Interface(kLinkTypeEthernet)
                                  .Interface(kLinkTypeRaw)
                                  .Enhanced(1, 1, kFrame)
                                  .Enhanced(0, 2, kFrame)
                                  .Section(false)
                                  .Interface(kLinkTypeLinuxSll2)
                                  .Enhanced(0, 3, kFrame)
                                  .Bytes();
    const CReadAll read = ReadBytes(bytes);
    EXPECT_EQ(read.m_error, "");
    // The packets name interface 1, then 0, then 0 again in the next section, so the link types
    // come out as raw, Ethernet and that section's own first interface.
    EXPECT_EQ(LinkTypes(read), (std::vector<std::int32_t>{kLinkTypeRaw, kLinkTypeEthernet, kLinkTypeLinuxSll2}));
    ASSERT_EQ(read.m_frames.size(), 3U);
    // Frame numbers run on across sections; they do not start again with the new section header.
    EXPECT_EQ(read.m_frames[2].m_number, 3U);
    EXPECT_EQ(read.m_frames[2].m_bytes, kFrame);
    // Without a resolution option a pcapng time counts microseconds, so a count of 3 is 0.000003
    // seconds, here read from the section in the other byte order.
    EXPECT_EQ(read.m_frames[2].m_time, "0.000003");

    // A new section forgets the interfaces of the one before.
    CPcapngBuilder forgetting;
    // The first section describes interfaces 0 and 1, the second only 0. A reader that kept the
    // old list would find an interface 1 and accept the packet added below.
    forgetting.Section().Interface(1).Interface(1).Section().Interface(1);
    // Taken before the packet is added, so it is the offset at which the packet's block starts, as
    // the error must name it.
    const std::size_t at = forgetting.Bytes().size();
    const CReadAll forgot = ReadBytes(forgetting.Enhanced(1, 0, kFrame).Bytes());
    EXPECT_TRUE(forgot.m_frames.empty());
    EXPECT_EQ(forgot.m_error, "mem: frame 1: interface 1 is not described in its section (enhanced packet block at "
                              "byte " +
                                  std::to_string(at) + ")");
}

TEST(CaptureFormats, TimeResolutionsAndOffsets)
{
    // One time count with the interface options that scale it; an absent resolution or offset
    // leaves the reader to its default.
    struct CCase {
        std::optional<std::uint8_t> m_resolution;
        std::optional<std::int64_t> m_offset;
        std::uint64_t m_count;
        const char* m_text;
    };
    // Resolution n means 10^-n seconds, or 2^-n with the top bit set, and the offset is added in
    // whole seconds. So 5632 units of 2^-10 are 5.5 seconds, printed with three decimals. With
    // offset -1700000000, a count of 1700000000000001 microseconds leaves 0.000001. In the last
    // row 15 * 10^18 units of 10^-19 are 1.5 seconds; multiplying such a count before dividing
    // would overflow 64 bits.
    const CCase cases[] = {
        {std::nullopt, std::nullopt, 1700000000123456, "1700000000.123456"},
        {9, std::nullopt, 1700000000123456789, "1700000000.123456789"},
        {3, std::nullopt, 1700000000123, "1700000000.123"},
        {0, std::nullopt, 1700000000, "1700000000"},
        {7, std::nullopt, 17000000001234567, "1700000000.123456"}, // between two: the coarser decimals
        {0x80 | 10, std::nullopt, 1024 * 5 + 512, "5.500"},        // 2^-10 s: 1024 units reach milliseconds
        {0x80 | 20, std::nullopt, (std::uint64_t{1} << 20) * 3 + 1, "3.000000"},
        {0x80 | 30, std::nullopt, (std::uint64_t{1} << 30) + 1, "1.000000000"}, // cut, not rounded
        {6, 100, 5, "100.000005"},
        {6, -1700000000, 1700000000000001, "0.000001"},
        {19, std::nullopt, 15000000000000000000u, "1.500000000"}, // the count's units beyond 64-bit products
    };
    for (const CCase& c : cases) {
        const CReadAll read = ReadBytes(CPcapngBuilder()
                                            .Section()
                                            .Interface(1, 0, c.m_resolution, c.m_offset)
                                            .Enhanced(0, c.m_count, kFrame)
                                            .Bytes());
        // Must be fatal, as the next line reads the first frame.
        ASSERT_EQ(read.m_frames.size(), 1U) << read.m_error;
        EXPECT_EQ(read.m_frames[0].m_time, c.m_text) << c.m_count;
    }
}

TEST(CaptureFormats, EveryPacketBlockIsAFrameAndOtherBlocksArePassedOver)
{
    const std::uint32_t kNameResolution = static_cast<std::uint32_t>(EPcapngBlock::kNameResolution);
    const std::uint32_t kStatistics = static_cast<std::uint32_t>(EPcapngBlock::kInterfaceStatistics);
    const std::string bytes = CPcapngBuilder()
                                  .Section()
                                  .Interface(kLinkTypeRaw, 8)
                                  .Block(kNameResolution, std::string(4, '\0'))
                                  .Interface(kLinkTypeEthernet)
                                  .Simple(kFrame)               // no time; cut to interface 0's snapshot length
                                  .Obsolete(1, 7, kFrame)       // interface 1
                                  .Block(0x12345678, "unknown") // a type this reader does not know
                                  .Block(kStatistics, std::string(12, '\0'))
                                  .Enhanced(0, 9, Bytes(kFrame.begin(), kFrame.begin() + 4), 1500)
                                  .Bytes();
    const CReadAll read = ReadBytes(bytes);
    EXPECT_EQ(read.m_error, "");
    // The simple, the obsolete and the enhanced packet block each give a frame. The name
    // resolution, statistics and unknown blocks between them give none and do not disturb the
    // interface numbering.
    ASSERT_EQ(read.m_frames.size(), 3U);
    // A simple packet block names no interface and belongs to interface 0, whose snapshot length
    // of 8 cuts the 22 bytes; the wire length still says 22.
    EXPECT_EQ(read.m_frames[0].m_bytes, Bytes(kFrame.begin(), kFrame.begin() + 8));
    EXPECT_EQ(read.m_frames[0].m_wireLength, kFrame.size());
    // An empty text stands for a frame without a time, which differs from a time of zero.
    EXPECT_EQ(read.m_frames[0].m_time, "");
    EXPECT_EQ(read.m_frames[0].m_linkType, kLinkTypeRaw);
    EXPECT_EQ(read.m_frames[1].m_bytes, kFrame);
    EXPECT_EQ(read.m_frames[1].m_linkType, kLinkTypeEthernet);
    EXPECT_EQ(read.m_frames[1].m_time, "0.000007");
    EXPECT_EQ(read.m_frames[2].m_wireLength, 1500U);
    EXPECT_EQ(read.m_frames[2].m_bytes.size(), 4U);
}

// Where every block of a little-endian pcapng capture ends, and whether it is a frame.
std::vector<std::pair<std::size_t, bool>> BlockEnds(const std::string& bytes)
{
    std::vector<std::pair<std::size_t, bool>> ends;
    // Goes on while a whole block header of type and length is left. The stored length counts the
    // entire block, header included, so adding it leads to the next block. The lengths are taken
    // as they stand, so bytes must be a whole, undamaged capture.
    for (std::size_t at = 0; at + 8 <= bytes.size();) {
        std::uint32_t type = 0;
        std::uint32_t length = 0;
        // Copied rather than read through a cast pointer, because bytes in a string need not be
        // aligned. The value comes out in the byte order of the machine.
        std::memcpy(&type, bytes.data() + at, 4);
        std::memcpy(&length, bytes.data() + at + 4, 4);
        at += length;
        // Only enhanced packet blocks count as frames, so a capture with simple or obsolete packet
        // blocks would be counted too low.
        ends.emplace_back(at, type == static_cast<std::uint32_t>(EPcapngBlock::kEnhancedPacket));
    }
    return ends;
}

TEST(CaptureFormats, CutAnywhereKeepsEveryWholeFrameAndNamesTheNext)
{
    const std::string whole = FileBytes(DataFile("two-sections.pcapng"));
    const CReadAll all = ReadBytes(whole);
    const auto ends = BlockEnds(whole);
    // Shows that the blocks cover the file exactly; the frame counts expected below rest on these
    // ends.
    ASSERT_EQ(ends.back().first, whole.size());
    for (std::size_t cut = 0; cut < whole.size(); ++cut) {
        std::size_t frames = 0;
        bool atEnd = false;
        for (const auto& [end, isFrame] : ends) {
            // The ends ascend, so the blocks seen before this point are just those that lie wholly
            // within the cut.
            if (end > cut)
                break;
            frames += isFrame ? 1 : 0;
            // Overwritten for each block, so it finally tells whether the last whole block ends
            // exactly at the cut.
            atEnd = end == cut;
        }
        const CReadAll read = ReadBytes(whole.substr(0, cut));
        ASSERT_EQ(read.m_frames.size(), frames) << "cut at " << cut;
        // This form of std::equal reads as many elements from the second range as the first one
        // has, so it checks that the frames are a prefix of all the frames.
        EXPECT_TRUE(std::equal(read.m_frames.begin(), read.m_frames.end(), all.m_frames.begin())) << cut;
        // Not even the section header is whole, so opening fails, and the message names no frame.
        // Comparing rfind(text, 0) with 0 tests that the message starts with that text.
        if (cut < ends.front().first) {
            EXPECT_FALSE(read.m_bOpened) << cut;
            EXPECT_EQ(read.m_error.rfind("mem: ", 0), 0U) << read.m_error;
            EXPECT_EQ(read.m_error.find("frame"), std::string::npos) << read.m_error;
        } else if (atEnd) {
            // A cut between two blocks looks like a shorter but complete capture, so it is no
            // error.
            EXPECT_EQ(read.m_error, "") << cut;
        } else {
            // A cut inside any block, packet or not, is reported under the number of the frame
            // that would have come next: after two whole frames the message starts with "mem:
            // frame 3".
            EXPECT_EQ(read.m_error.rfind("mem: frame " + std::to_string(frames + 1) + ": the capture is cut short", 0),
                      0U)
                << read.m_error;
        }
    }
}

TEST(CaptureFormats, CompressedCapturesCutShortKeepTheirWholeFrames)
{
    for (const char* name : {"times-usec.pcap.gz", "two-sections.pcapng.gz"}) {
        const std::string whole = FileBytes(DataFile(name));
        // Three quarters of the compressed bytes, so the cut falls inside the gzip data rather
        // than at a chosen place in the capture. The checks below therefore ask for some frames
        // but not all, instead of a fixed number.
        const CReadAll read = ReadBytes(whole.substr(0, whole.size() * 3 / 4));
        const CReadAll all = ReadFile(DataFile(name));
        EXPECT_GT(read.m_frames.size(), 0U) << name;
        EXPECT_LT(read.m_frames.size(), all.m_frames.size()) << name;
        EXPECT_TRUE(std::equal(read.m_frames.begin(), read.m_frames.end(), all.m_frames.begin())) << name;
        const std::string error =
            "mem: frame " + std::to_string(read.m_frames.size() + 1) + ": gzip: the compressed data is cut short";
        EXPECT_EQ(read.m_error.substr(0, error.size()), error) << name;
    }
}

TEST(CaptureFormats, HostileBlocksEndInAnErrorNamingFrameAndBlock)
{
    const CPcapngBuilder le; // for fields in little-endian order
    // A good section, interface and packet come before each damaged block, which makes that block
    // frame 2 in every expected message and places it at byte head.size().
    const std::string head = CPcapngBuilder().Section().Interface(kLinkTypeRaw).Enhanced(0, 0, kFrame).Bytes();
    const std::string epb = CPcapngBuilder().Enhanced(0, 0, kFrame).Bytes();
    std::string badTrailer = epb;
    // The lowest byte of the closing length, which is stored in the last four bytes, low byte
    // first. Flipping the bit worth 4 keeps the length a multiple of four, so only the mismatch
    // with the opening length is left to find.
    badTrailer[badTrailer.size() - 4] ^= 4;
    std::string oddLength = epb;
    // Byte 4 is the lowest of the opening length, right after the four bytes of the type. The
    // length is a multiple of four, so adding 2 cannot carry into the next byte.
    oddLength[4] = static_cast<char>(oddLength[4] + 2);
    const std::uint32_t epbCode = static_cast<std::uint32_t>(EPcapngBlock::kEnhancedPacket);
    const std::uint32_t idbCode = static_cast<std::uint32_t>(EPcapngBlock::kInterfaceDescription);
    const std::uint32_t shbCode = static_cast<std::uint32_t>(EPcapngBlock::kSectionHeader);
    // Builds the end of a message from the block's name; the offset is the same for every case,
    // since each tail starts where head ends.
    const auto in = [&head](const char* block) {
        return " (" + std::string(block) + " block at byte " + std::to_string(head.size()) + ")";
    };
    const std::string at = in("enhanced packet");
    const std::string epbLength = std::to_string(epb.size());
    struct CCase {
        const char* m_name;
        std::string m_tail;
        std::string m_error;
    };
    // Each tail breaks a single rule. The block over the bound consists of its type and length
    // only, so its length has to be refused before the body is read. The captured length of 9
    // stands before four bytes of data. Resolution 20 is refused because 10^20 units a second do
    // not fit in 64 bits, while 19, accepted in the test of resolutions, still does.
    const CCase cases[] = {
        {"closing length", badTrailer,
         "frame 2: its closing length " + std::to_string(epb.size() ^ 4) + " differs from its opening length " +
             epbLength + at},
        {"length off the alignment", oddLength,
         "frame 2: its length " + std::to_string(epb.size() + 2) + " is no possible length of it" + at},
        {"length below the fixed fields", le.Field(epbCode, 4) + le.Field(16, 4) + le.Field(0, 4) + le.Field(16, 4),
         "frame 2: its length 16 is no possible length of it" + at},
        {"length over the bound", le.Field(epbCode, 4) + le.Field(kPcapngMaxBlockBytes + 4, 4),
         "frame 2: its length 16777220 is over the 16 MiB the reader takes" + at},
        {"captured length past the block",
         CPcapngBuilder()
             .Block(epbCode, le.Field(0, 4) + le.Field(0, 8) + le.Field(9, 4) + le.Field(9, 4) + "abcd")
             .Bytes(),
         "frame 2: its captured length 9 runs past the block" + at},
        {"no such interface", CPcapngBuilder().Enhanced(1, 0, kFrame).Bytes(),
         "frame 2: interface 1 is not described in its section" + at},
        {"byte-order magic", le.Field(shbCode, 4) + le.Field(28, 4) + le.Field(0x12345678, 4),
         "frame 2: its byte-order magic is neither 0x1A2B3C4D nor its reverse" + in("section header")},
        {"version", CPcapngBuilder().Section(false, 2, 0).Bytes(),
         "frame 2: pcapng version 2.0 is not read" + in("section header")},
        {"if_tsresol length",
         CPcapngBuilder()
             .Block(idbCode, le.Field(1, 4) + le.Field(0, 4) + le.Field(9, 2) + le.Field(2, 2) + "xx")
             .Bytes(),
         "frame 2: if_tsresol of 2 bytes" + in("interface description")},
        {"if_tsresol too fine", CPcapngBuilder().Interface(1, 0, 20).Bytes(),
         "frame 2: if_tsresol 20 is finer than 64 bits count in a second" + in("interface description")},
        {"option past the block",
         CPcapngBuilder().Block(idbCode, le.Field(1, 4) + le.Field(0, 4) + le.Field(2, 2) + le.Field(40, 2)).Bytes(),
         "frame 2: option 2 runs past the block" + in("interface description")},
    };
    for (const CCase& c : cases) {
        // A good packet follows each damaged block. If the reader skipped the damage and went on,
        // that packet would appear as a second frame and fail the count below.
        const CReadAll read = ReadBytes(head + c.m_tail + epb);
        EXPECT_EQ(read.m_frames.size(), 1U) << c.m_name;
        EXPECT_EQ(read.m_error, "mem: " + c.m_error) << c.m_name;
    }
}

TEST(CaptureFormats, ContentNotNameTellsTheForm)
{
    // A compressed recording is no capture; a capture's name says nothing.
    const CReadAll notCapture = ReadFile(DataFile("not-a-capture.jsonl.gz"));
    EXPECT_FALSE(notCapture.m_bOpened);
    EXPECT_EQ(notCapture.m_error,
              DataFile("not-a-capture.jsonl.gz") + ": decompressed, it is neither a pcap nor a pcapng capture");
    // Starts with the two gzip identification bytes and the deflate method, so the failure must
    // come from the decompression and not from an unknown format. The escape \x08 ends at the g,
    // which is no hex digit.
    const CReadAll garbage = ReadBytes("\x1F\x8B\x08garbage");
    EXPECT_FALSE(garbage.m_bOpened);
    EXPECT_EQ(garbage.m_error.rfind("mem: gzip: ", 0), 0U) << garbage.m_error;
    // The bytes arrive under the name "mem" without any file extension, so the compression and the
    // pcapng format inside it can only be told from the content.
    EXPECT_EQ(ReadBytes(FileBytes(DataFile("two-sections.pcapng.gz"))).m_frames.size(), 13U);
}

} // namespace
