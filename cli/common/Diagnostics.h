// One-line reports on standard error: "qelhost: WHERE: WHAT".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

void ReportProblem(std::string_view where, std::string_view what);
// "qelhost: PROBLEM", for a report that names its place itself.
void ReportProblem(std::string_view problem);

// "FILE:LINE", the place of a line in an input.
std::string LinePlace(std::string_view file, std::uint64_t line);
// "FILE: frame N", the place of a frame in a capture.
std::string FramePlace(std::string_view file, std::uint64_t frame);
