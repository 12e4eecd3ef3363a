// Where qelhost finds its plug-in modules.
#pragma once

#include <string>

// The listener module built beside the running executable.
std::string DefaultModulePath();

// A module path as the loader must be given it: a bare file name would be
// searched for on the library path, so it is taken relative to the current folder.
std::string LoadablePath(const std::string& path);
