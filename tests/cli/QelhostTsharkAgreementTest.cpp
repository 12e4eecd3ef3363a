// What `qelhost --show-input` prints for a capture agrees with tshark, frame by frame.
#include <sstream>

#include "CSchema.h"
#include "QelhostFixture.h"
#include "TsharkAgreement.h"
#include "input/CLineReader.h"
#include "recording/CArrayAttributes.h"
#include "recording/CRecordParser.h"

namespace {

// Runs qelhost with --show-input on a capture, reads the printed text back as a recording, and
// hands the resulting messages to the shared comparison with tshark. A frame comment sets the
// current frame, and the messages after it belong to that frame until the next such comment. The
// parameterised test does this for each capture of AgreementCaptures(); the last test uses the
// same read-back for the split-frame example.
constexpr const char* kFrameComment = "# frame ";

// The messages of --show-input output, read back as a recording, with the frames its comments name.
CDecodeRun ShownMessages(const std::string& output, std::uint64_t& frames)
{
    CDecodeRun run;
    CArrayAttributes arrays(GetSchema());
    CRecordParser parser(GetSchema(), arrays);
    CDataState state;
    std::uint64_t frame = 0;
    std::vector<std::uint64_t> sources;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(kFrameComment, 0) == 0) {
            // "# frame 9" or, reassembled, "# frame 9, "frames": [5, 8, 9]"
            frame = std::stoull(line.substr(std::string(kFrameComment).size()));
            sources = {frame};
            const std::size_t list = line.find('[');
            if (list != std::string::npos) {
                sources.clear();
                // Splitting "5, 8, 9]" at the commas gives "5", " 8" and " 9]"; std::stoull skips
                // the leading space and stops at the bracket, so the sources become 5, 8 and 9.
                std::istringstream numbers(line.substr(list + 1));
                for (std::string number; std::getline(numbers, number, ',');)
                    sources.push_back(std::stoull(number));
            }
            continue;
        }
        const std::size_t length = line.size();
        // The buffer grows by kLinePadding bytes past the text, while the view given to the parser
        // keeps the length taken beforehand; measuring after the resize would make the padding
        // part of the line.
        line.resize(length + CLineReader::kLinePadding);
        ERecordKind kind = ERecordKind::kNone;
        std::string error;
        EXPECT_TRUE(parser.Parse(std::string_view(line.data(), length), state, kind, error)) << error;
        EXPECT_EQ(kind, ERecordKind::kMessage);
        run.m_messages.push_back(Snapshot(frame, state));
        run.m_messages.back().m_sourceFrames = sources;
    }
    // The number in the last frame comment, or 0 when the output has none; it is not a count of
    // messages.
    frames = frame;
    return run;
}

class QelhostTsharkAgreementTest : public QelhostTest, public ::testing::WithParamInterface<std::string> {
protected:
    CDecodeRun ShowInput(const std::string& capture, std::uint64_t& frames) const
    {
        const CProcessResult result = RunBare("", {"-q", "--show-input", capture});
        EXPECT_EQ(result.m_status, 0) << result.m_err;
        return ShownMessages(result.m_out, frames);
    }
};

TEST_P(QelhostTsharkAgreementTest, FrameByFrame)
{
    std::uint64_t frames = 0;
    const CDecodeRun run = ShowInput(GetParam(), frames);
    ExpectFrameByFrameAgreement(GetParam(), run, frames);
}

INSTANTIATE_TEST_SUITE_P(Captures, QelhostTsharkAgreementTest, ::testing::ValuesIn(AgreementCaptures()),
                         [](const auto& info) { return CaptureTestName(info.param); });

TEST_F(QelhostTest, ShownInputOfTheSplitFrameMatchesTsharkOnTheJoinedPacket)
{
    const std::string example = ExampleFile("ptt-call.pcap");
    const CProcessResult result = RunBare("", {"-q", "--show-input", example});
    ASSERT_EQ(result.m_status, 0) << result.m_err;
    std::uint64_t frames = 0;
    ExpectSplitFrameAgreement(example, ShownMessages(result.m_out, frames));
}

} // namespace
