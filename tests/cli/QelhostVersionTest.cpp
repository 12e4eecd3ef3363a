// qelhost --version: what a build says about itself, and that the text arrives or the run fails.
#include <filesystem>
#include <regex>

#include "QelhostFixture.h"

namespace {

TEST_F(QelhostTest, VersionNamesTheProjectTheLibrariesAndTheSanitizers)
{
    const CProcessResult result = RunBare("", {"--version"});
    // The commit appears when built from a checkout; the sanitizers are those of this very build.
    const std::string pattern = std::string(R"(qelhost )") +
                                std::regex_replace(QEL_PROJECT_VERSION, std::regex(R"(\.)"), R"(\.)") +
                                R"(( \(commit [0-9a-f]{12}(, modified)?\))?)"
                                R"(\nbuilt with libpcap [0-9]+\.[0-9]+\.[0-9]+, simdjson [0-9]+\.[0-9]+\.[0-9]+)"
                                R"(\nsanitizers: )" QEL_EXPECTED_SANITIZERS R"(\n)";
    EXPECT_TRUE(std::regex_match(result.m_out, std::regex(pattern))) << result.m_out;
    EXPECT_EQ(result.m_err, "");
    EXPECT_EQ(result.m_status, 0);
}

TEST_F(QelhostTest, HelpOrVersionThatCannotBeWrittenIsReported)
{
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    for (const char* option : {"--version", "--help"}) {
        const CProcessResult result = RunProcess(
            "/bin/sh", {"-c", std::string("exec \"$0\" ") + option + " >/dev/full", QELHOST_PATH}, "", m_folder.Path());
        EXPECT_EQ(result.m_err, "qelhost: output: cannot write: No space left on device\n") << option;
        EXPECT_EQ(result.m_status, 3) << option;
    }
}

} // namespace
