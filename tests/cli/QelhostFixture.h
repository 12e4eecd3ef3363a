// Runs qelhost with the test plug-in from a scratch folder.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "QelhostProcess.h"

// The lines of a process's output.
inline std::size_t CountLines(const std::string& text)
{
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// The "frame" member of every output line.
inline std::set<std::uint64_t> LineFrames(const std::string& out)
{
    static const std::regex kFrame("\"frame\": (\\d+)");
    std::set<std::uint64_t> frames;
    for (std::sregex_iterator at(out.begin(), out.end(), kFrame), end; at != end; ++at)
        frames.insert(std::stoull((*at)[1]));
    return frames;
}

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
