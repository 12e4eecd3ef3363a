// qelhost merge: the parts' report folders made one report, with its page.
#pragma once

#include "CommandLine.h"

// Merges, writes the report (and the page) and the summary; returns the exit status.
int RunMerge(const CMergeOptions& options);
