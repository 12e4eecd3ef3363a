// Loading plug-in modules. Loading a module runs its registration with the
// listener factory; modules stay loaded until the process ends, because the
// factory keeps their prototypes.
#pragma once

#include <memory>
#include <string>

class IModuleLoader
{
public:
    virtual ~IModuleLoader() = default;
    // Loads the library at `path`; false with the reason when it cannot be loaded.
    virtual bool Load(const std::string& path, std::string& error) = 0;
    // The listener module built beside the running executable.
    virtual std::string DefaultModulePath() const = 0;
};

// The loader of this platform.
std::unique_ptr<IModuleLoader> MakeModuleLoader();
