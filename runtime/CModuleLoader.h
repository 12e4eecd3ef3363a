// Loads listener plug-ins into the process: dlopen here, LoadLibrary on Windows.
// A loaded module stays loaded for the life of the process, since the factory
// owns prototypes whose code lives in it.
#pragma once

#include <string>

#include "QelExport.h"

class QEL_HOST_API CModuleLoader {
public:
    // Loads the library at `path`, running its start-up. On failure returns
    // false and sets `error` to the system's reason.
    static bool Load(const std::string& path, std::string& error);
};
