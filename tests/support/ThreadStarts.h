// Windows test processes: waiting, before the process ends, for the threads it
// started to be running.
//
// Under wine a thread that is still being set up when its process exits can
// bring the whole process down (a segmentation fault in wine's own signal
// handling, after every test passed). The framework starts such a thread in
// the middle of a test (its watcher of the test's thread, on the first scoped
// trace), so every Windows test executable waits at its exit until each of its
// threads has started.
#pragma once

#include <cstdint>

namespace qeltest {

// True once every thread of this process has begun to run, false if some
// have not within `timeoutMilliseconds`.
bool WaitForThreadStarts(std::uint32_t timeoutMilliseconds);

} // namespace qeltest
