// Whole runs of qelhost against expected outputs kept as files (tests/golden/README.md):
// every NAME.out of a plug-in's folder is one case, run in that folder as
//     qelhost --module PLUGIN -q [lines of NAME.args] [NAME.jsonl | NAME.pcap | NAME.pcapng]
// and its standard output must equal NAME.out, with nothing on standard error and status 0.
// With QEL_UPDATE_GOLDEN=1 in the environment the outputs are written to NAME.out instead.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "QelhostFixture.h"

namespace {

namespace fs = std::filesystem;

struct CGoldenCase {
    std::string m_plugin; // the folder under tests/golden, naming the plug-in
    fs::path m_expected;  // NAME.out
};

void PrintTo(const CGoldenCase& golden, std::ostream* out) { *out << golden.m_expected; }

constexpr const char* kInputExtensions[] = {".jsonl", ".pcap", ".pcapng"};

// The plug-in a folder's cases run with.
std::string PluginOf(const std::string& folder)
{
    if (folder == "test-listeners")
        return TEST_MODULE_PATH;
    const char* module = std::getenv("QELHOST_CDMA_MODULE");
    return module != nullptr ? module : CDMA_MODULE_PATH;
}

std::vector<CGoldenCase> DiscoverCases()
{
    std::vector<CGoldenCase> cases;
    for (const char* plugin : {"cdma", "test-listeners"})
        for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(GOLDEN_CASES_DIR) / plugin))
            if (entry.path().extension() == ".out")
                cases.push_back({plugin, entry.path()});
    std::sort(cases.begin(), cases.end(),
              [](const CGoldenCase& a, const CGoldenCase& b) { return a.m_expected < b.m_expected; });
    return cases;
}

std::vector<std::string> ArgumentsOf(const fs::path& expected)
{
    std::vector<std::string> arguments;
    std::ifstream options(fs::path(expected).replace_extension(".args"));
    for (std::string line; std::getline(options, line);)
        if (!line.empty() && line[0] != '#')
            arguments.push_back(line);
    for (const char* extension : kInputExtensions) {
        const fs::path input = fs::path(expected).replace_extension(extension);
        if (fs::exists(input))
            arguments.push_back(input.filename().string());
    }
    return arguments;
}

// Each case on one thread and on several (--threads): the output is the same.
class GoldenTest : public ::testing::TestWithParam<std::tuple<CGoldenCase, const char*>> {};

TEST_P(GoldenTest, OutputMatches)
{
    const CGoldenCase& golden = std::get<0>(GetParam());
    const std::string threads = std::get<1>(GetParam());
    const std::string plugin = PluginOf(golden.m_plugin);
    if (plugin.empty())
        GTEST_SKIP() << "the cdma_listeners module is not part of this build";
    std::vector<std::string> arguments = {"--module", plugin, "-q", "--threads", threads};
    const std::vector<std::string> own = ArgumentsOf(golden.m_expected);
    arguments.insert(arguments.end(), own.begin(), own.end());
    const CProcessResult result = RunProcess(QELHOST_PATH, arguments, "", golden.m_expected.parent_path());
    EXPECT_EQ(result.m_err, "");
    EXPECT_EQ(result.m_status, 0);
    if (std::getenv("QEL_UPDATE_GOLDEN") != nullptr && threads == "1") {
        std::ofstream(golden.m_expected, std::ios::binary) << result.m_out;
        return;
    }
    EXPECT_EQ(result.m_out, ReadFile(golden.m_expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, GoldenTest,
                         ::testing::Combine(::testing::ValuesIn(DiscoverCases()), ::testing::Values("1", "4")),
                         [](const auto& info) {
                             const CGoldenCase& golden = std::get<0>(info.param);
                             std::string name = golden.m_plugin + "_" + golden.m_expected.stem().string() + "_threads" +
                                                std::get<1>(info.param);
                             std::replace_if(
                                 name.begin(), name.end(),
                                 [](char c) { return std::isalnum(static_cast<unsigned char>(c)) == 0; }, '_');
                             return name;
                         });

} // namespace
