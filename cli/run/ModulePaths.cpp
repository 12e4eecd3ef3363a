/*
 * Works out module paths from the place of the running executable, read through /proc, so the
 * result does not depend on the current folder unless that read fails. The file name and the
 * relative folder are macros that a build may define beforehand.
 */
#include "run/ModulePaths.h"

#include <unistd.h>

#include <filesystem>

#ifndef QEL_DEFAULT_MODULE
#define QEL_DEFAULT_MODULE "libcdma_listeners.so"
#endif
#ifndef QEL_MODULEDIR_FROM_BINDIR
#define QEL_MODULEDIR_FROM_BINDIR "../lib/qelhost/modules"
#endif

namespace {

// The folder of the running executable, from /proc/self/exe; "." when it cannot be read.
std::string ExecutableFolder()
{
    std::vector<char> buffer(4096);
    for (;;) {
        const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0)
            return ".";
        // readlink cuts a long path without an error and adds no NUL, so a completely filled
        // buffer may hold a cut path and is doubled for another try.
        if (static_cast<std::size_t>(length) < buffer.size()) {
            const std::string path(buffer.data(), static_cast<std::size_t>(length));
            const std::size_t slash = path.rfind('/');
            return slash == std::string::npos ? "." : path.substr(0, slash);
        }
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace

const char* InstalledModuleFolder() { return QEL_MODULEDIR_FROM_BINDIR; }

std::vector<std::string> DefaultModulePaths()
{
    const std::filesystem::path folder = ExecutableFolder();
    // From /opt/bin the second path becomes /opt/lib/qelhost/modules plus the file name; the ".."
    // is resolved on the text alone.
    return {(folder / QEL_DEFAULT_MODULE).string(),
            (folder / QEL_MODULEDIR_FROM_BINDIR / QEL_DEFAULT_MODULE).lexically_normal().string()};
}

std::string LoadablePath(const std::string& path) { return path.find('/') == std::string::npos ? "./" + path : path; }
