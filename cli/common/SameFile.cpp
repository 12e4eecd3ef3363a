#include "common/SameFile.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

namespace {

std::filesystem::path NormalPath(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error).lexically_normal();
    // Links in the folders that exist are followed, so that each spelling of a path meets the others.
    std::filesystem::path normal = std::filesystem::weakly_canonical(absolute, error);
    return error ? absolute : normal;
}

} // namespace

bool IsSameFile(const std::string& output, const std::string& input)
{
    struct stat outputStatus = {};
    struct stat inputStatus = {};
    const bool outputExists = ::stat(output.c_str(), &outputStatus) == 0;
    const bool inputExists = ::stat(input.c_str(), &inputStatus) == 0;
    if (outputExists && inputExists)
        return outputStatus.st_dev == inputStatus.st_dev && outputStatus.st_ino == inputStatus.st_ino;
    return NormalPath(output) == NormalPath(input);
}
