// Rotated captures: one example capture split in two with editcap, replayed as
// separate analyses (the default) and as one (--one-analysis).
#include <filesystem>
#include <regex>

#include "DecodeTestSupport.h"
#include "QelhostFixture.h"

namespace {

constexpr int kFramesPerPart = 6;

// The lines without their "file", "frame" and "frames" members.
std::string WithoutFileAndFrame(const std::string& output)
{
    return std::regex_replace(output,
                              std::regex(R"((, "file": "[^"]*")?, "frame": [0-9]+(, "frames": \[[-0-9, ]+\])?)"), "");
}

class QelhostMultiFileTest : public QelhostTest {
protected:
    void SetUp() override
    {
        const CProcessResult split =
            RunProcess("/bin/sh",
                       {"-c", "editcap -c " + std::to_string(kFramesPerPart) + " '" + ExampleFile("ptt-call.pcap") +
                                  "' part.pcap && ls part_*.pcap"},
                       "", m_folder.Path());
        ASSERT_EQ(split.m_status, 0) << split.m_err;
        for (std::size_t start = 0; start < split.m_out.size();) {
            const std::size_t end = split.m_out.find('\n', start);
            m_vecParts.push_back(split.m_out.substr(start, end - start));
            start = end + 1;
        }
        ASSERT_EQ(m_vecParts.size(), 2u) << split.m_out;
    }

    CProcessResult RunCdma(std::vector<std::string> arguments) const
    {
        arguments.insert(arguments.begin(), {"--module", CDMA_MODULE_PATH, "-q"});
        return RunBare("", arguments);
    }

    std::vector<std::string> m_vecParts; // in order
};

TEST_F(QelhostMultiFileTest, OneAnalysisKeepsWhatTheFirstFileTaught)
{
    const CProcessResult whole = RunCdma({ExampleFile("ptt-call.pcap")});
    const CProcessResult joined = RunCdma({"--one-analysis", m_vecParts[0], m_vecParts[1]});
    ASSERT_EQ(joined.m_status, 0) << joined.m_err;
    // Every listener result and time as from the whole capture; each file numbers its own frames.
    EXPECT_EQ(WithoutFileAndFrame(joined.m_out), WithoutFileAndFrame(whole.m_out));
    EXPECT_NE(joined.m_out.find("{\"n\": 1, \"file\": \"" + m_vecParts[0] + "\", \"frame\": 1, "), std::string::npos);
    // The PPP frame split between the files: the first file's last frame is 0 in the second's numbers.
    EXPECT_NE(joined.m_out.find("\"file\": \"" + m_vecParts[1] + "\", \"frame\": 1, \"frames\": [0, 1], "),
              std::string::npos)
        << joined.m_out;
}

TEST_F(QelhostMultiFileTest, WithoutItEachFileStartsAfresh)
{
    const CProcessResult whole = RunCdma({ExampleFile("ptt-call.pcap")});
    const CProcessResult separate = RunCdma({m_vecParts[0], m_vecParts[1]});
    ASSERT_EQ(separate.m_status, 0) << separate.m_err;
    // The second file's analysis knows nothing of the tunnel the first one registered.
    EXPECT_NE(WithoutFileAndFrame(separate.m_out), WithoutFileAndFrame(whole.m_out));
    // The first file alone is the same either way.
    const CProcessResult first = RunCdma({m_vecParts[0]});
    const std::string firstLines =
        std::regex_replace(first.m_out, std::regex(R"(, "frame")"), ", \"file\": \"" + m_vecParts[0] + "\", \"frame\"");
    EXPECT_EQ(separate.m_out.substr(0, firstLines.size()), firstLines);
}

} // namespace
