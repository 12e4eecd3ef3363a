/*
 * Checks how a capture is opened and read to its end, and which error text is left behind. The
 * tests open a source, drain it through ReadAll where frames are expected, and compare the
 * collected frame numbers, link types and failure state.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "DecodeTestSupport.h"
#include "capture/CCaptureSource.h"
#include "link/LinkLayer.h"

namespace {

struct CRead {
    std::vector<std::uint64_t> m_numbers;
    std::vector<std::int32_t> m_linkTypes;
    bool m_failed = false;
    std::string m_error;
};

CRead ReadAll(CCaptureSource& source)
{
    CRead read;
    CCaptureFrame frame;
    while (source.Next(frame)) {
        read.m_numbers.push_back(frame.m_number);
        read.m_linkTypes.push_back(frame.m_linkType);
    }
    // Asked after the loop, because Next returns false at a clean end and at a broken record
    // alike.
    read.m_failed = source.Failed();
    read.m_error = source.Error();
    return read;
}

TEST(CaptureSource, NumbersFramesFromOne)
{
    CCaptureSource source;
    ASSERT_TRUE(source.Open(ExampleFile("ptt-call.pcap"))) << source.Error();
    const CRead read = ReadAll(source);
    EXPECT_FALSE(read.m_failed) << read.m_error;
    ASSERT_EQ(read.m_numbers.size(), 12U);
    for (std::size_t i = 0; i < read.m_numbers.size(); ++i)
        EXPECT_EQ(read.m_numbers[i], i + 1);
    CCaptureFrame frame;
    EXPECT_FALSE(source.Next(frame)) << "stays at the end";
}

TEST(CaptureSource, GivesTheFileFormatsLinkTypes)
{
    const std::pair<const char*, std::int32_t> files[] = {
        {"link-raw.pcap", kLinkTypeRaw},        {"link-null.pcap", kLinkTypeNull},
        {"link-loop.pcap", kLinkTypeLoop},      {"link-sll.pcap", kLinkTypeLinuxSll},
        {"link-sll2.pcap", kLinkTypeLinuxSll2}, {"ptt-call.pcapng", kLinkTypeEthernet},
    };
    for (const auto& file : files) {
        CCaptureSource source;
        ASSERT_TRUE(source.Open(DataFile(file.first))) << source.Error();
        const CRead read = ReadAll(source);
        // Without this an empty capture would pass, since the loop below would check nothing.
        ASSERT_FALSE(read.m_linkTypes.empty()) << file.first;
        for (const std::int32_t linkType : read.m_linkTypes)
            EXPECT_EQ(linkType, file.second) << file.first;
    }
}

TEST(CaptureSource, CutShortEndsWithAnErrorNamingFileAndFrame)
{
    const std::string path = DataFile("cut-short.pcap");
    CCaptureSource source;
    ASSERT_TRUE(source.Open(path));
    const CRead read = ReadAll(source);
    EXPECT_EQ(read.m_numbers.size(), 5U);
    EXPECT_TRUE(read.m_failed);
    // rfind from position 0 can match only at the start, so 0 means the error begins with this
    // prefix. Five frames were read, so the broken one is frame 6.
    EXPECT_EQ(read.m_error.rfind(path + ": frame 6: ", 0), 0U) << read.m_error;
}

TEST(CaptureSource, MissingOrForeignFilesFailToOpen)
{
    // The first path does not exist and the second is a file that is no capture.
    for (const std::string& path : {DataFile("no-such.pcap"), ExampleFile("make_captures.py")}) {
        CCaptureSource source;
        EXPECT_FALSE(source.Open(path));
        EXPECT_TRUE(source.Failed());
        EXPECT_EQ(source.Error().rfind(path + ": ", 0), 0U) << source.Error();
        CCaptureFrame frame;
        EXPECT_FALSE(source.Next(frame));
    }
}

TEST(CaptureSource, DashReadsStandardInput)
{
    // Redirects stdin for the whole process, so a later test reading it gets this file too.
    ASSERT_NE(std::freopen(DataFile("cut-short.pcap").c_str(), "rb", stdin), nullptr);
    CCaptureSource source;
    ASSERT_TRUE(source.Open("-")) << source.Error();
    const CRead read = ReadAll(source);
    EXPECT_EQ(read.m_numbers.size(), 5U);
    EXPECT_EQ(read.m_error.rfind("standard input: frame 6: ", 0), 0U) << read.m_error;
}

} // namespace
