// One-line reports on standard error: "qelhost: WHERE: WHAT".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

void ReportProblem(std::string_view where, std::string_view what);

// "FILE:LINE", the place of a line in an input.
std::string LinePlace(std::string_view file, std::uint64_t line);
