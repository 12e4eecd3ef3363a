// Runs qelhost with the test plug-in from a scratch folder.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QelhostProcess.h"

class QelhostTest : public ::testing::Test {
protected:
    // qelhost --module <test plug-in> -q ARGUMENTS, with `input` on standard input.
    CProcessResult Run(const std::string& input, const std::vector<std::string>& arguments = {}) const
    {
        std::vector<std::string> all = {"--module", TEST_MODULE_PATH, "-q"};
        all.insert(all.end(), arguments.begin(), arguments.end());
        return RunBare(input, all);
    }
    // qelhost ARGUMENTS and nothing else.
    CProcessResult RunBare(const std::string& input, const std::vector<std::string>& arguments) const
    {
        return RunProcess(QELHOST_PATH, arguments, input, m_folder.Path());
    }

    CScratchFolder m_folder;
};
