// The bundled examples through the real listener module: what --show-input prints of them replays alike.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <regex>

#include "QelhostFixture.h"

namespace {

// The module under test: QELHOST_CDMA_MODULE when set, else the one built with qelhost (if any).
std::string CdmaModule()
{
    const char* path = std::getenv("QELHOST_CDMA_MODULE");
    return path != nullptr ? path : CDMA_MODULE_PATH;
}

struct CExample {
    const char* m_file; // in examples/
};

void PrintTo(const CExample& example, std::ostream* out) { *out << example.m_file; }

class ExampleReplayTest : public QelhostTest, public ::testing::WithParamInterface<CExample> {
protected:
    void SetUp() override
    {
        if (CdmaModule().empty())
            GTEST_SKIP() << "the cdma_listeners module is not part of this build";
    }
    CProcessResult RunModule(const std::vector<std::string>& arguments) const
    {
        std::vector<std::string> all = {"--module", CdmaModule(), "-q"};
        all.insert(all.end(), arguments.begin(), arguments.end());
        return RunBare("", all);
    }
    static std::string Example() { return std::string(EXAMPLES_DIR) + "/" + GetParam().m_file; }
};

// What --show-input prints is a recording that replays to the same results (a capture's
// frame numbers aside, which a recording does not have).
TEST_P(ExampleReplayTest, ShownInputReplaysToTheSameResults)
{
    const CProcessResult shown = RunModule({"--show-input", Example()});
    ASSERT_EQ(shown.m_status, 0) << shown.m_err;
    const std::string recording = m_folder.Write("shown.jsonl", shown.m_out);
    const CProcessResult replayed = RunModule({recording});
    ASSERT_EQ(replayed.m_status, 0) << replayed.m_err;
    const CProcessResult direct = RunModule({Example()});
    EXPECT_EQ(replayed.m_out,
              std::regex_replace(direct.m_out, std::regex(R"(, "frame": [0-9]+(, "frames": \[[0-9, ]+\])?)"), ""));
    EXPECT_NE(replayed.m_out, "");
}

INSTANTIATE_TEST_SUITE_P(
    Examples, ExampleReplayTest,
    ::testing::Values(CExample{"ptt-call.jsonl"}, CExample{"neighbour-lists.jsonl"}, CExample{"ptt-call.pcap"}),
    [](const auto& info) {
        std::string name = info.param.m_file;
        name.erase(std::remove_if(name.begin(), name.end(), [](char c) { return std::isalnum(c) == 0; }), name.end());
        return name;
    });

} // namespace
