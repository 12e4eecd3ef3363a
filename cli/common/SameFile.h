// Whether an output path would overwrite an input.
#pragma once

#include <string>

// True when `output` is the file `input` names: the same device and inode when
// both exist, else the same path once made absolute and normal.
bool IsSameFile(const std::string& output, const std::string& input);
