/*
 * Wraps a byte input in a read-only stdio stream through a single read callback.
 */
#include "capture/InputStream.h"

#include <sys/types.h>

#include <cerrno>

namespace {

ssize_t ReadInput(void* cookie, char* buffer, std::size_t size)
{
    auto* input = static_cast<CByteInput*>(cookie);
    const std::size_t got = input->ReadAvailable(buffer, size);
    // Stdio takes a count of 0 as end of file, so a failed input must return -1.
    if (got == 0 && input->Failed()) {
        errno = EIO;
        return -1;
    }
    return static_cast<ssize_t>(got);
}

} // namespace

std::FILE* OpenInputStream(CByteInput& input)
{
    const cookie_io_functions_t functions = {ReadInput, nullptr, nullptr, nullptr};
    return fopencookie(&input, "rb", functions);
}
