// What qelhost --version prints.
#pragma once

#include <string>

// The project's version with the commit it was built from, the versions of
// libpcap and simdjson it was compiled against, and its sanitizers; one item a line.
std::string VersionText();
