/*
 * Asks the terminal for its column count and falls back on a fixed width.
 */
#include "OutputWidth.h"

#ifndef _WIN32
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace {
constexpr std::size_t kDefaultWidth = 100;
}

std::size_t OutputWidth()
{
#ifndef _WIN32
    winsize size{};
    // A terminal may report 0 columns, which counts as unknown.
    if (isatty(STDOUT_FILENO) != 0 && ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
#endif
    return kDefaultWidth;
}
