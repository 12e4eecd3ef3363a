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
