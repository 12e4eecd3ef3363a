/*
 * Builds each report as one string before handing it to stderr, so a message goes out in one
 * fwrite, flushed at once.
 */
#include "Diagnostics.h"

#include <cstdio>

void ReportProblem(std::string_view where, std::string_view what)
{
    std::string text = "qelhost: ";
    text.append(where).append(": ").append(what).push_back('\n');
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

std::string LinePlace(std::string_view file, std::uint64_t line)
{
    std::string place(file);
    place.push_back(':');
    place += std::to_string(line);
    return place;
}
