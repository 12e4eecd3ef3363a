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

// qelhost with the real listener module.
class CdmaModuleTest : public QelhostTest {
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
};

class ExampleReplayTest : public CdmaModuleTest, public ::testing::WithParamInterface<CExample> {
protected:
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

// A Call-ID that is not UTF-8 is shown as bytes and replays to the same session IDs. The
// example's Call-ID is overwritten in place by one as long; the PPP frames' check sequences
// then fail, so the capture is read without them (their two bytes fall outside each IPv4 packet).
TEST_F(CdmaModuleTest, CallIdThatIsNotUtf8ReplaysToTheSameSessionIds)
{
    std::string capture = ReadFile(std::string(EXAMPLES_DIR) + "/ptt-call.pcap");
    const std::string callId = "1-8092@10.200.0.15";
    const std::string bytes = "1-8092@10.200.0\xff\xfe"
                              "5";
    std::size_t replaced = 0;
    for (std::size_t at = capture.find(callId); at != std::string::npos; at = capture.find(callId, at)) {
        capture.replace(at, callId.size(), bytes);
        ++replaced;
    }
    ASSERT_GT(replaced, 0u);
    const std::string path = m_folder.Write("bytes.pcap", capture);
    const CProcessResult shown = RunModule({"--ppp-fcs", "none", "--show-input", path});
    ASSERT_EQ(shown.m_status, 0) << shown.m_err;
    EXPECT_NE(shown.m_out.find(R"("ATTR_ID_SIP_CALL_ID": {"bytes": "312d383039324031302e3230302e30fffe35"})"),
              std::string::npos)
        << shown.m_out;
    const CProcessResult replayed = RunModule({m_folder.Write("shown.jsonl", shown.m_out)});
    ASSERT_EQ(replayed.m_status, 0) << replayed.m_err;
    const CProcessResult direct = RunModule({"--ppp-fcs", "none", path});
    EXPECT_EQ(replayed.m_out,
              std::regex_replace(direct.m_out, std::regex(R"(, "frame": [0-9]+|, "frames": \[[0-9, ]+\])"), ""));
    EXPECT_NE(replayed.m_out.find("ATTR_ID_SIP_SESSION_ID"), std::string::npos) << replayed.m_out;
}

} // namespace
