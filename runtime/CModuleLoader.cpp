/*
 * Maps a library into the process through the system loader and drops the handle, so nothing here
 * can unload it.
 */
#include "CModuleLoader.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

bool CModuleLoader::Load(const std::string& path, std::string& error)
{
#if defined(_WIN32)
    if (LoadLibraryA(path.c_str()) != nullptr)
        return true;
    error = "LoadLibrary failed with error " + std::to_string(GetLastError());
    return false;
#else
    // RTLD_NOW makes unresolved functions fail here, not at their first call.
    if (dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL) != nullptr)
        return true;
    const char* reason = dlerror();
    error = reason != nullptr ? reason : "dlopen failed";
    return false;
#endif
}
