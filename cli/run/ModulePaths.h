// Where qelhost finds its plug-in modules.
#pragma once

#include <string>
#include <vector>

// The module folder of an installed tree, relative to the folder of qelhost.
const char* InstalledModuleFolder();

// Where the listener module is looked for when none is named, in order: beside
// the running executable (the build tree), then the installed tree's module folder.
std::vector<std::string> DefaultModulePaths();

// A module path as the loader must be given it: a bare file name would be
// searched for on the library path, so it is taken relative to the current folder.
std::string LoadablePath(const std::string& path);
