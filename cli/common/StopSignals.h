// Stopping early on SIGINT, SIGTERM and SIGHUP (SIGINT and SIGTERM only where there
// is no SIGHUP). The handler only notes the signal. Reads are not restarted after it,
// so a read blocked on a pipe returns; the run then stops reading, writes every
// result it has and the summary, and the process ends as the signal would have.
#pragma once

// Catches the stop signals, except any the process was started with ignored.
void InstallStopSignals();
// Keeps the stop signals from the calling thread, one that does not read the input, so that
// they reach the thread that does and a read blocked on a pipe returns (nothing on Windows,
// whose console handler runs on a thread of its own).
void BlockStopSignals();
// Whether a stop signal has arrived.
bool StopRequested();
// Once the output and the summary are written: ends the process by the stop signal's
// default action. Returns at once when no stop signal arrived.
void EndAsTheStopSignalWould();
