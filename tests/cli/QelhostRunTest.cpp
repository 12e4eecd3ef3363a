// How qelhost takes its inputs, modules and output, and that no input makes it crash.
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "QelhostFixture.h"
#include "input/CLineReader.h"

namespace {

std::string Repeated(const std::string& text, int times)
{
    std::string repeated;
    for (int i = 0; i < times; ++i)
        repeated += text;
    return repeated;
}

// "n" runs from 1 to 4 over the three inputs while TEST_COUNT goes 1, 2, 1, 1. The second file
// repeats call ID "a" on purpose: TEST_CARRIED_SEEN shows up on the second line of the first file,
// but must not reach the same ID in the next file.
TEST_F(QelhostTest, EachInputIsOneAnalysisAndMessagesAreCountedAcrossTheRun)
{
    // TEST_COUNT restarts with each analysis, and nothing is carried from one to the next.
    const std::string call = R"({"ATTR_ID_SIP_CALL_ID": "a", "TEST_CARRIED": 1})"
                             "\n"
                             R"({"ATTR_ID_SIP_CALL_ID": "a"})"
                             "\n";
    m_folder.Write("first.jsonl", call);
    m_folder.Write("second.jsonl", R"({"ATTR_ID_SIP_CALL_ID": "a"})"
                                   "\n");
    const CProcessResult result = Run(R"({})"
                                      "\n",
                                      {"-r", "first.jsonl", "second.jsonl", "-"});
    // With several inputs each line names its file.
    EXPECT_EQ(result.m_out, R"({"n": 1, "file": "first.jsonl", "TEST_COUNT": 1, "TEST_SEEN": 1, "TEST_CARRIED_SEEN": 1}
{"n": 2, "file": "first.jsonl", "TEST_COUNT": 2, "TEST_SEEN": 1, "TEST_CARRIED_SEEN": 1}
{"n": 3, "file": "second.jsonl", "TEST_COUNT": 1, "TEST_SEEN": 1}
{"n": 4, "file": "<stdin>", "TEST_COUNT": 1, "TEST_SEEN": 1}
)");
    EXPECT_EQ(result.m_status, 0);
}

// The messages add up to 9 + 90 + 901 = 1000. The bad line comes just before number 10 and the
// control record just before number 100, so the number grows by a digit right after a line that
// takes none.
TEST_F(QelhostTest, MessageNumbersKeepCountingAcrossDigitsAndSkippedLines)
{
    // Bad lines and control records take no number; every message takes the next.
    const std::string input =
        Repeated("{}\n", 9) + "nonsense\n" + Repeated("{}\n", 90) + "{\"@\": \"reset\"}\n" + Repeated("{}\n", 901);
    // Without --skip-bad the run would stop at the bad line, after nine messages.
    const std::string out = Run(input, {"--skip-bad"}).m_out;
    ASSERT_EQ(CountLines(out), 1000u);
    std::istringstream lines(out);
    std::string line;
    // rfind from position 0 matches only at the start of the line, and the ", " after the number
    // keeps 1 from matching 10.
    for (int number = 1; std::getline(lines, line); ++number)
        ASSERT_EQ(line.rfind("{\"n\": " + std::to_string(number) + ", ", 0), 0u) << line;
}

TEST_F(QelhostTest, OutputOptionWritesTheResultsToAFile)
{
    const CProcessResult result = Run("{}\n", {"-o", "out.jsonl"});
    EXPECT_EQ(result.m_out, "");
    EXPECT_EQ(ReadFile(m_folder.Path() / "out.jsonl"), R"({"n": 1, "TEST_COUNT": 1, "TEST_SEEN": 1})"
                                                       "\n");
}

TEST_F(QelhostTest, WindowsLineEndsByteOrderMarkAndMissingLastNewlineAreAccepted)
{
    // The first line has the byte order mark and a CRLF end, the comment line takes no number, and
    // the last message ends with the input instead of a newline.
    const CProcessResult result = Run("\xEF\xBB\xBF{\"TEST_IN\": 1}\r\n# note\r\n{\"TEST_IN\": 2}");
    EXPECT_EQ(result.m_out, R"({"n": 1, "TEST_OUT": 1, "TEST_COUNT": 1, "TEST_SEEN": 1, "TEST_OUT_SEEN": 1}
{"n": 2, "TEST_OUT": 2, "TEST_COUNT": 2, "TEST_SEEN": 1, "TEST_OUT_SEEN": 2}
)");
    EXPECT_EQ(result.m_status, 0);
}

TEST_F(QelhostTest, DefaultModuleIsFoundBesideTheExecutable)
{
    // The test module is copied under the default module's name, so the TEST_ attributes in the
    // result prove that this copy was loaded.
    std::filesystem::create_directory(m_folder.Path() / "bin");
    std::filesystem::copy_file(QELHOST_PATH, m_folder.Path() / "bin" / "qelhost");
    std::filesystem::copy_file(TEST_MODULE_PATH, m_folder.Path() / "bin" / "libcdma_listeners.so");
    // No --module is given and the child runs in "/", so the module cannot be found through the
    // working directory.
    const CProcessResult result = RunProcess((m_folder.Path() / "bin" / "qelhost").string(), {"-q"}, "{}\n", "/");
    EXPECT_EQ(result.m_out, R"({"n": 1, "TEST_COUNT": 1, "TEST_SEEN": 1})"
                            "\n");
    EXPECT_EQ(result.m_status, 0) << result.m_err;
}

TEST_F(QelhostTest, SummaryGoesToStandardErrorUnlessQuiet)
{
    // Each empty message gets two attributes, TEST_COUNT and TEST_SEEN, which makes 4 writes for 2
    // messages. Time and rate differ from run to run, so only their form is checked.
    const CProcessResult loud = RunBare("{}\n{}\n", {"--module", TEST_MODULE_PATH});
    EXPECT_TRUE(std::regex_match(
        loud.m_err, std::regex(R"(qelhost: 2 messages, 4 writes, [0-9]+\.[0-9]{3} s, [0-9]+ messages/s\n)")))
        << loud.m_err;
    EXPECT_EQ(Run("{}\n").m_err, "");
}

TEST_F(QelhostTest, HelpDocumentsTheOptions)
{
    const CProcessResult result = RunBare("", {"--help"});
    // The list is kept by hand: an option missing from it is not checked.
    for (const char* option : {"--module", "--version", "--output", "--trace", "--list", "--skip-bad", "--quiet",
                               "--read", "--show-input", "--ppp-fcs", "--indication"})
        EXPECT_NE(result.m_out.find(option), std::string::npos) << option;
    EXPECT_EQ(result.m_status, 0);
}

// Hostile lines: each is either handled or reported, never a crash.
TEST_F(QelhostTest, HostileLinesAreReportedOrHandledWithoutCrashing)
{
    const std::string deep(100000, '[');
    // m_status is the expected exit status: 0 for a line that gives one result, 1 for one that is
    // reported and gives none. The line with NUL bytes is built with an explicit length, as a
    // plain C string would end at the first NUL.
    const struct {
        const char* m_name;
        std::string m_line;
        int m_status;
    } cases[] = {
        {"deep array", "{\"A\": " + deep + "}", 1},
        {"deep object", "{\"A\": " + std::string(100000, '{') + "}", 1},
        {"deep root", deep, 1},
        {"huge integer", "{\"A\": " + std::string(5000, '9') + "}", 1},
        {"huge fraction", "{\"A\": 0." + std::string(5000, '1') + "}", 0},
        {"long text", "{\"A\": \"" + std::string(3 << 20, 'x') + "\"}", 0},
        {"long array", "{\"TEST_IN\": [" + Repeated("1,", 70000) + "1]}", 1},
        {"NUL bytes", std::string("{\"A\": \0\0\0}", 11), 1},
        {"NUL escape in text", "{\"A\": \"a\\u0000b\"}", 0},
        {"only NUL", std::string(1, '\0'), 1},
        {"lone surrogate escape", "{\"A\": \"\\ud800\"}", 1},
        {"unterminated text", "{\"A\": \"abc", 1},
        // A value no listener reads is checked as JSON all the same, as deep as
        // 1,024 arrays and objects with the line's own.
        {"nesting at the limit", "{\"A\": " + std::string(1023, '[') + std::string(1023, ']') + "}", 0},
        {"nesting past the limit", "{\"A\": " + std::string(1024, '[') + std::string(1024, ']') + "}", 1},
        {"missing comma in an unread array", "{\"A\": [1 2]}", 1},
        {"bad escape in an unread name", "{\"A\": {\"\\x\": 1}}", 1},
        {"bad literal deep in an unread value", "{\"A\": [{\"b\": [nul]}]}", 1},
        {"many members",
         "{" +
             [] {
                 // Gives "K0": 0,"K1": 1 and so on up to K19999, all different names, with a comma
                 // before each but the first.
                 std::string members;
                 for (int i = 0; i < 20000; ++i)
                     members += (i ? ",\"K" : "\"K") + std::to_string(i) + "\": " + std::to_string(i);
                 return members;
             }() +
             "}",
         0},
    };
    for (const auto& c : cases) {
        const CProcessResult result = Run(c.m_line + "\n");
        // A process ended by a signal has status 128 or more, such as 139 for a segmentation
        // fault, so comparing with 0 or 1 also catches a crash.
        EXPECT_EQ(result.m_status, c.m_status) << c.m_name << ": " << result.m_err.substr(0, 200);
        EXPECT_EQ(CountLines(result.m_out), c.m_status == 0 ? 1u : 0u) << c.m_name;
    }
}

TEST_F(QelhostTest, OverlongLineIsReportedAndSkipped)
{
    // A text as long as the longest line allowed, between two good lines.
    const std::string path = (m_folder.Path() / "long.jsonl").string();
    // The braces, name and quotes add 9 bytes to the text, so the line is longer than
    // kMaxLineBytes.
    std::ofstream(path, std::ios::binary)
        << "{}\n{\"A\": \"" << std::string(CLineReader::kMaxLineBytes, 'x') << "\"}\n{}\n";
    // Without --skip-bad the long line ends the run with status 1. The shift by 20 turns the limit
    // from bytes into the MiB of the message.
    const CProcessResult stopped = Run("", {path});
    EXPECT_EQ(stopped.m_err, "qelhost: " + path + ":2: line of " + std::to_string(CLineReader::kMaxLineBytes >> 20) +
                                 " MiB or more\n");
    EXPECT_EQ(stopped.m_status, 1);
    const CProcessResult skipped = Run("", {"--skip-bad", path});
    // The good line after the long one gives a result too, so reading must pick up again exactly
    // at the next line start.
    EXPECT_EQ(CountLines(skipped.m_out), 2u);
    EXPECT_EQ(skipped.m_status, 0);
}

TEST_F(QelhostTest, ExamplesAreWellFormedRecordings)
{
    std::size_t examples = 0;
    for (const auto& entry : std::filesystem::directory_iterator(EXAMPLES_DIR)) {
        // The folder also holds captures, which are not recordings and are passed over.
        if (entry.path().extension() != ".jsonl")
            continue;
        ++examples;
        std::ifstream file(entry.path());
        std::size_t messages = 0;
        for (std::string line; std::getline(file, line);) {
            // Blank lines, comments and control records give no result, so they are not counted. A
            // control record is known by the text "@" in quotes anywhere in the line, so no
            // message in an example may contain it.
            const std::size_t first = line.find_first_not_of(" \t");
            if (first != std::string::npos && line[first] != '#' && line.find("\"@\"") == std::string::npos)
                ++messages;
        }
        const CProcessResult result = Run("", {entry.path().string()});
        EXPECT_EQ(result.m_status, 0) << entry.path() << result.m_err;
        // One result for each message: a message that was dropped without an error would show
        // here, though the status is 0.
        EXPECT_EQ(CountLines(result.m_out), messages) << entry.path();
    }
    // With no examples found the loop would check nothing and pass, so a least number is required.
    EXPECT_GE(examples, 2u);
}

} // namespace
