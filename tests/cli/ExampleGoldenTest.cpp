// The bundled examples through the real listener module, against their recorded results.
#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "QelhostFixture.h"

namespace {

// The module under test: QELHOST_CDMA_MODULE when set, else the one built with qelhost (if any).
std::string CdmaModule()
{
    const char* path = std::getenv("QELHOST_CDMA_MODULE");
    return path != nullptr ? path : CDMA_MODULE_PATH;
}

class ExampleGoldenTest : public QelhostTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ExampleGoldenTest, ResultsMatch)
{
    const std::string module = CdmaModule();
    if (module.empty())
        GTEST_SKIP() << "the cdma_listeners module is not part of this build";
    const std::string example = GetParam();
    const CProcessResult result =
        RunBare("", {"--module", module, "-q", std::string(EXAMPLES_DIR) + "/" + example + ".jsonl"});
    EXPECT_EQ(result.m_out, ReadFile(std::filesystem::path(GOLDEN_DIR) / (example + ".out")));
    EXPECT_EQ(result.m_err, "");
    EXPECT_EQ(result.m_status, 0);
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleGoldenTest, ::testing::Values("ptt-call", "neighbour-lists"),
                         [](const auto& info) {
                             std::string name = info.param;
                             name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                             return name;
                         });

} // namespace
