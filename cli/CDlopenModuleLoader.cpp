// Module loading with dlopen; the executable's folder comes from /proc/self/exe.
#include <dlfcn.h>
#include <unistd.h>

#include <vector>

#include "IModuleLoader.h"

#ifndef QEL_DEFAULT_MODULE
// A build may define another library name for its own platform; the guard keeps that one.
#define QEL_DEFAULT_MODULE "libcdma_listeners.so"
#endif

namespace
{

class CDlopenModuleLoader final : public IModuleLoader
{
public:
    bool Load(const std::string& path, std::string& error) override
    {
        // Without a slash dlopen would search the library path, not the named file.
        const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
        // RTLD_NOW resolves every undefined function at once, so a module with a missing one fails
        // here and not in the middle of a replay; RTLD_LOCAL keeps its symbols from serving
        // modules loaded after it. The handle is dropped, so nothing here unloads the module
        // again.
        if (dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL) != nullptr)
            return true;
        const char* reason = dlerror();
        error = reason != nullptr ? reason : "cannot be loaded";
        return false;
    }

    std::string DefaultModulePath() const override { return ExecutableFolder() + "/" QEL_DEFAULT_MODULE; }

private:
    static std::string ExecutableFolder()
    {
        std::vector<char> buffer(4096);
        for (;;) {
            // readlink adds no terminating NUL and cuts a long path without saying so. A result
            // that fills the buffer may therefore be cut, and is read again with 8192 bytes, then
            // 16384.
            const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
            if (length < 0)
                return ".";
            if (static_cast<std::size_t>(length) < buffer.size()) {
                const std::string path(buffer.data(), static_cast<std::size_t>(length));
                const std::size_t slash = path.rfind('/');
                return slash == std::string::npos ? "." : path.substr(0, slash);
            }
            buffer.resize(buffer.size() * 2);
        }
    }
};

} // namespace

std::unique_ptr<IModuleLoader> MakeModuleLoader() { return std::make_unique<CDlopenModuleLoader>(); }
