// qelhost's standard descriptors: a failed write to any output is an error with a
// message and status 3, and a descriptor closed at start never receives a file.
#include "QelhostFixture.h"

namespace {

// Runs the real qelhost with its output streams redirected and checks the status, the messages and
// the files left behind. Each row of kFullOutputs points one output at a Linux device that opens
// normally and fails each write with "No space left on device"; two plain tests start the process
// with one descriptor closed instead. Every run works in the test's own folder, so relative names
// such as in.jsonl resolve there.
constexpr const char* kFull = "/dev/full";

struct CFullOutput {
    // Becomes the end of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* m_name;
    std::vector<std::string> m_arguments;
    bool m_fullOut; // else standard error is the full device
};

void PrintTo(const CFullOutput& full, std::ostream* out) { *out << full.m_name; }

class QelhostFullOutputTest : public QelhostTest, public testing::WithParamInterface<CFullOutput> {};

TEST_P(QelhostFullOutputTest, FailedWriteGivesAMessageAndStatus3)
{
    const CFullOutput& full = GetParam();
    m_folder.Write("in.jsonl", "{\"TEST_IN\": 1}\n");
    std::vector<std::string> arguments = {"--module", TEST_MODULE_PATH};
    arguments.insert(arguments.end(), full.m_arguments.begin(), full.m_arguments.end());
    const std::string err = (m_folder.Path() / "stderr").string();
    // An empty path starts the process with that descriptor closed. In the Summary case standard
    // output is closed too, which alone gives status 0, so the 3 comes from standard error.
    const CProcessResult result =
        RunProcessWith(QELHOST_PATH, arguments, "", m_folder.Path(),
                       full.m_fullOut ? CStandardStreams{kFull, err} : CStandardStreams{"", kFull});
    EXPECT_EQ(result.m_status, 3) << result.m_err;
    // With standard error on the full device there is no message to read, and the status is the
    // only evidence.
    if (full.m_fullOut) {
        // rfind from position 0 can match only at the start, so this is a "starts with" test.
        EXPECT_EQ(result.m_err.rfind("qelhost: output: cannot write", 0), 0u) << result.m_err;
        EXPECT_NE(result.m_err.find("No space left on device"), std::string::npos) << result.m_err;
    }
}

const CFullOutput kFullOutputs[] = {
    {"Help", {"--help"}, true},
    {"List", {"--list"}, true},
    {"Results", {"in.jsonl"}, true},
    {"ResultsFile", {"-o", kFull, "in.jsonl"}, true},
    {"Summary", {"in.jsonl"}, false},
    {"Trace", {"--trace", "in.jsonl"}, true},
    {"ShowInput", {"--show-input", "in.jsonl"}, true},
    {"EachMessageAtOnce", {"-l", "in.jsonl"}, true},
};

INSTANTIATE_TEST_SUITE_P(Outputs, QelhostFullOutputTest, testing::ValuesIn(kFullOutputs),
                         [](const auto& info) { return std::string(info.param.m_name); });

TEST_F(QelhostTest, ClosedStandardErrorDoesNotReceiveTheResultsFile)
{
    m_folder.Write("in.jsonl", "{\"TEST_IN\": 1}\n{\"TEST_IN\": 2}\n");
    const std::string out = (m_folder.Path() / "stdout").string();
    // Closed standard error: the results file would otherwise be opened as descriptor 2 and get the summary.
    const CProcessResult result =
        RunProcessWith(QELHOST_PATH, {"--module", TEST_MODULE_PATH, "-o", "results.jsonl", "in.jsonl"}, "",
                       m_folder.Path(), {out, ""});
    EXPECT_EQ(result.m_status, 0);
    const std::string results = ReadFile(m_folder.Path() / "results.jsonl");
    // The summary starts with "qelhost:", so finding that text here would mean it went into the
    // results file.
    EXPECT_EQ(results.find("qelhost:"), std::string::npos) << results;
    EXPECT_EQ(results.rfind("{\"n\": 1, ", 0), 0u) << results;
    EXPECT_NE(results.find("\n{\"n\": 2, "), std::string::npos) << results;
}

TEST_F(QelhostTest, ClosedStandardOutputTakesTheResultsAway)
{
    m_folder.Write("in.jsonl", "{\"TEST_IN\": 1}\n");
    const std::string err = (m_folder.Path() / "stderr").string();
    const CProcessResult result =
        RunProcessWith(QELHOST_PATH, {"--module", TEST_MODULE_PATH, "in.jsonl"}, "", m_folder.Path(), {"", err});
    // A closed output differs from a full one: the message is still handled and counted, and the
    // run succeeds.
    EXPECT_EQ(result.m_status, 0) << result.m_err;
    EXPECT_EQ(result.m_err.rfind("qelhost: 1 messages, ", 0), 0u) << result.m_err;
}

} // namespace
