// The standard descriptors a run writes to and reads from.
#pragma once

#include <string>

// A standard input, output or error closed at start is opened on /dev/null, so that no
// file opened later takes its number and receives what was meant for it (a diagnostic
// written into the results file). Call before opening anything.
void OpenClosedStandardDescriptors();

// After everything is written: false when a write to standard output or error failed
// (standard output as the C and C++ streams write it: --help).
// `error` says what went wrong.
bool StandardStreamsWritten(std::string& error);
