/*
 * Builds one-line reports and the places they name. The two-part ReportProblem joins its parts and
 * passes them to the one-part form, which does the writing.
 */
#include "common/Diagnostics.h"

#include <cstdio>

void ReportProblem(std::string_view problem)
{
    std::string text = "qelhost: ";
    text.append(problem).push_back('\n');
    // The finished line goes out in one call with its length given, so a NUL inside the text does
    // not cut it short.
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

void ReportProblem(std::string_view where, std::string_view what)
{
    std::string problem(where);
    problem.append(": ").append(what);
    ReportProblem(problem);
}

std::string LinePlace(std::string_view file, std::uint64_t line)
{
    std::string place(file);
    place.push_back(':');
    place += std::to_string(line);
    return place;
}

std::string FramePlace(std::string_view file, std::uint64_t frame)
{
    std::string place(file);
    place.append(": frame ");
    place += std::to_string(frame);
    return place;
}
