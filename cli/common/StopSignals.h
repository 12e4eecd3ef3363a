// Stopping early on SIGINT, SIGTERM and SIGHUP (SIGINT and SIGTERM only where there
// is no SIGHUP). The handler only notes the signal. Reads are not restarted after it,
// so a read blocked on a pipe returns; the run then stops reading, writes every
// result it has and the summary, and the process ends as the signal would have.
#pragma once

// Catches the stop signals, except any the process was started with ignored.
void InstallStopSignals();
// Whether a stop signal has arrived.
bool StopRequested();
// Once the output and the summary are written: ends the process by the stop signal's
// default action. Returns at once when no stop signal arrived.
void EndAsTheStopSignalWould();
