// qelhost's command line for daily use: an output that would overwrite an input,
// options that do not fit the inputs, -e attributes, --int64-as-string, inputs that
// cannot be read among several, attribute names no listener reads, and doubles that
// read back as they were written.
#include <unistd.h>

#include <filesystem>
#include <regex>

#include "QelhostFixture.h"

namespace {

constexpr const char* kGoodLine = "{\"TEST_IN\": 1}\n";

std::size_t Occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

TEST_F(QelhostTest, OutputThatIsAlsoAnInputIsRefusedBeforeAnythingIsWritten)
{
    m_folder.Write("in.jsonl", kGoodLine);
    std::filesystem::create_directory(m_folder.Path() / "sub");
    std::filesystem::create_hard_link(m_folder.Path() / "in.jsonl", m_folder.Path() / "hard.jsonl");
    std::filesystem::create_symlink("in.jsonl", m_folder.Path() / "soft.jsonl");
    struct CCase {
        const char* m_output;
        const char* m_input;
    };
    const CCase cases[] = {
        {"in.jsonl", "in.jsonl"},        // the same path
        {"sub/../in.jsonl", "in.jsonl"}, // another spelling of it
        {"hard.jsonl", "in.jsonl"},      // another name of the same file
        {"soft.jsonl", "in.jsonl"},      // a link to it
        {"in.jsonl", "soft.jsonl"},      // read through a link
        {"new.jsonl", "./new.jsonl"},    // neither exists yet
    };
    // The results and the report page alike.
    for (const std::string option : {"-o", "--html"}) {
        for (const CCase& c : cases) {
            const CProcessResult result = Run("", {option, c.m_output, "other.jsonl", c.m_input});
            EXPECT_EQ(result.m_status, 2) << option << " " << c.m_output << " " << c.m_input;
            EXPECT_EQ(result.m_err.rfind("qelhost: " + option + " " + c.m_output + ": is also an input", 0), 0u)
                << result.m_err;
            EXPECT_EQ(ReadFile(m_folder.Path() / "in.jsonl"), kGoodLine);
        }
    }
    EXPECT_FALSE(std::filesystem::exists(m_folder.Path() / "new.jsonl"));
    // A different file is written as asked.
    const CProcessResult other = Run("", {"-o", "out.jsonl", "in.jsonl"});
    EXPECT_EQ(other.m_status, 0) << other.m_err;
    EXPECT_NE(ReadFile(m_folder.Path() / "out.jsonl"), "");
}

TEST_F(QelhostTest, CommandLineErrorsAreUsageErrorsNamedByQelhost)
{
    m_folder.Write("in.jsonl", kGoodLine);
    m_folder.Write("in.pcap", ReadFile(std::string(EXAMPLES_DIR) + "/ptt-call.pcap"));
    struct CCase {
        std::vector<std::string> m_arguments;
        std::string m_report; // the start of standard error
    };
    const CCase cases[] = {
        {{"--bogus"}, "qelhost: The following argument was not expected: --bogus"},
        {{"--module"}, "qelhost: "},
        {{"-e", "NO_SUCH_ATTRIBUTE", "in.jsonl"},
         "qelhost: -e NO_SUCH_ATTRIBUTE: no such attribute: neither the decoder nor a listener uses it\n"},
        {{"-e", "TEST_IN", "--trace", "in.jsonl"}, "qelhost: "},
        // Options only captures use, given with recordings only.
        {{"--indication", "5000=8", "in.jsonl"},
         "qelhost: --indication: only for captures, and every input is a recording"},
        {{"--ppp-fcs", "none", "in.jsonl", "in.jsonl"}, "qelhost: --ppp-fcs: only for captures"},
    };
    for (const CCase& c : cases) {
        const CProcessResult result = Run("", c.m_arguments);
        EXPECT_EQ(result.m_status, 2) << c.m_arguments[0];
        EXPECT_EQ(result.m_err.rfind(c.m_report, 0), 0u) << result.m_err;
        EXPECT_EQ(result.m_out, "");
    }
    // With a capture among the inputs, or standard input that may be one, they are taken.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--indication", "5000=8", "in.jsonl", "in.pcap"},
          std::vector<std::string>{"--ppp-fcs", "none", "-"}}) {
        const CProcessResult result = Run(kGoodLine, arguments);
        EXPECT_EQ(result.m_status, 0) << result.m_err;
    }
}

TEST_F(QelhostTest, NoInputOnATerminalSaysHowToGiveOne)
{
    if (access("/usr/bin/script", X_OK) != 0)
        GTEST_SKIP() << "script (bsdutils) gives qelhost a terminal";
    // script runs qelhost on a new terminal, which never ends its input: waiting would hang the test.
    const CProcessResult result = RunProcess(
        "/usr/bin/script", {"-qec", std::string(QELHOST_PATH) + " --module " + TEST_MODULE_PATH, "/dev/null"}, "",
        m_folder.Path());
    EXPECT_EQ(result.m_status, 2) << result.m_out;
    EXPECT_NE(result.m_out.find("qelhost: no input: give recordings or captures as FILE arguments"), std::string::npos)
        << result.m_out;
}

TEST_F(QelhostTest, InputThatCannotBeOpenedIsSkippedAndTheRestRead)
{
    m_folder.Write("good.jsonl", kGoodLine);
    const CProcessResult result =
        RunBare("", {"--module", TEST_MODULE_PATH, "missing.jsonl", ".", "good.jsonl", "missing.jsonl"});
    EXPECT_EQ(result.m_out, R"({"n": 1, "file": "good.jsonl", "TEST_OUT": 1, "TEST_COUNT": 1, "TEST_SEEN": 1, )"
                            R"("TEST_OUT_SEEN": 1})"
                            "\n");
    EXPECT_TRUE(std::regex_match(result.m_err, std::regex("qelhost: missing.jsonl: cannot open: No such file or "
                                                          "directory\n"
                                                          "qelhost: .: cannot read: Is a directory\n"
                                                          "qelhost: missing.jsonl: cannot open: No such file or "
                                                          "directory\n"
                                                          "qelhost: 1 messages, .*\n")))
        << result.m_err;
    EXPECT_EQ(result.m_status, 3);
}

TEST_F(QelhostTest, AttributeNamesNoListenerReadsAreNamedOnceTheFirstTenOnly)
{
    // Twelve names nobody reads, each on several lines; names a listener reads or the decoder writes are fine.
    std::string recording;
    for (int round = 0; round < 2; ++round)
        for (int name = 0; name < 12; ++name)
            recording += "{\"TEST_IN\": 1, \"ATTR_ID_GRE_KEY\": 2, \"UNREAD_" + std::to_string(name) + "\": 3}\n";
    const CProcessResult result = RunBare(recording, {"--module", TEST_MODULE_PATH, "-"});
    EXPECT_EQ(result.m_status, 0);
    EXPECT_EQ(Occurrences(result.m_err, "is not read by any listener"), 10u) << result.m_err;
    for (int name = 0; name < 10; ++name)
        EXPECT_NE(result.m_err.find("qelhost: <stdin>:" + std::to_string(name + 1) + ": attribute \"UNREAD_" +
                                    std::to_string(name) + "\" is not read by any listener\n"),
                  std::string::npos)
            << result.m_err;
    EXPECT_EQ(Occurrences(result.m_err, "UNREAD_1"), 1u) << result.m_err; // UNREAD_10 and _11 are not named
    EXPECT_NE(result.m_err.find(", 2 more attribute names not read by any listener\n"), std::string::npos)
        << result.m_err;
    EXPECT_EQ(Occurrences(result.m_out, "\n"), 24u);
}

TEST_F(QelhostTest, DoublesReadBackAsTheSameDoubles)
{
    // Shown as a recording and read again, every double keeps its value and its kind.
    const std::string recording = R"({"TEST_IN": {"f64": 1.8446744073709552e19}, "B": {"f64": 2}, "C": {"f32": -3},)"
                                  R"( "D": {"f64": 5e-324}, "E": {"f64": 0.1}, "F": {"f64": -0.0}})"
                                  "\n";
    const CProcessResult once = Run(recording, {"--show-input"});
    ASSERT_EQ(once.m_status, 0) << once.m_err;
    EXPECT_EQ(once.m_out, R"({"TEST_IN": {"f64": 1.8446744073709552e+19}, "B": {"f64": 2.0}, "C": {"f32": -3.0},)"
                          R"( "D": {"f64": 5e-324}, "E": {"f64": 0.1}, "F": {"f64": -0.0}})"
                          "\n");
    const CProcessResult twice = Run(once.m_out, {"--show-input"});
    EXPECT_EQ(twice.m_status, 0) << twice.m_err;
    EXPECT_EQ(twice.m_out, once.m_out);
    // An untyped whole double stays a double too.
    EXPECT_EQ(Run("{\"TEST_IN\": 4.0}\n", {"--show-input"}).m_out, "{\"TEST_IN\": {\"f64\": 4.0}}\n");
}

TEST_F(QelhostTest, Int64AsStringKeepsSessionAndTaskIdsApartInJq)
{
    if (access("/usr/bin/jq", X_OK) != 0)
        GTEST_SKIP() << "jq is not installed (scripts/setup.sh installs it)";
    // jq holds numbers as doubles: IDs a few apart become one. As strings they stay apart and exact.
    const std::string recording = std::string(EXAMPLES_DIR) + "/ptt-call.jsonl";
    const std::string qelhost = std::string(QELHOST_PATH) + " --module " + CDMA_MODULE_PATH + " -q ";
    const std::string select = " | jq -r 'select(.ATTR_ID_CDMA_PTT_NEW_TASK_SESSION_ID and .ATTR_ID_SIP_SESSION_ID) | "
                               "[.ATTR_ID_SIP_SESSION_ID, .ATTR_ID_CDMA_PTT_NEW_TASK_SESSION_ID] | "
                               "map(tostring) | join(\" \")'";
    const CProcessResult quoted =
        RunProcess("/bin/sh", {"-c", qelhost + "--int64-as-string " + recording + select}, "", m_folder.Path());
    ASSERT_EQ(quoted.m_status, 0) << quoted.m_err;
    const std::smatch ids = [&] {
        std::smatch match;
        std::regex_match(quoted.m_out, match, std::regex("(-?[0-9]+) (-?[0-9]+)\n"));
        return match;
    }();
    ASSERT_EQ(ids.size(), 3u) << quoted.m_out;
    EXPECT_NE(ids[1].str(), ids[2].str());
    // The strings hold the digits the plain output prints.
    const CProcessResult plain = RunProcess("/bin/sh", {"-c", qelhost + recording}, "", m_folder.Path());
    EXPECT_NE(plain.m_out.find("\"ATTR_ID_SIP_SESSION_ID\": " + ids[1].str() +
                               ", \"ATTR_ID_CDMA_PTT_NEW_TASK_SESSION_ID\": " + ids[2].str() + "}"),
              std::string::npos)
        << plain.m_out;
    // Values of 64-bit kinds become strings, in message and trace lines alike; others stay numbers.
    EXPECT_EQ(Run(kGoodLine, {"--int64-as-string"}).m_out,
              R"({"n": 1, "TEST_OUT": "1", "TEST_COUNT": 1, "TEST_SEEN": 1, "TEST_OUT_SEEN": "1"})"
              "\n");
    const std::string trace = Run(kGoodLine, {"--int64-as-string", "--trace"}).m_out;
    EXPECT_NE(trace.find(R"("attr": "TEST_OUT", "index": 0, "type": "i64", "value": "1"})"), std::string::npos)
        << trace;
    EXPECT_NE(trace.find(R"("attr": "TEST_COUNT", "index": 0, "type": "u16", "value": 1})"), std::string::npos)
        << trace;
}

} // namespace
