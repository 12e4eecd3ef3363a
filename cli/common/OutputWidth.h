// The width text drawn for the reader (a ladder) is fitted to.
#pragma once

#include <cstddef>

// Columns of the terminal on standard output; 100 when standard output is not a terminal.
std::size_t OutputWidth();
