#include "input/COpenedInput.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>

#include "capture/CaptureFormat.h"
#include "input/CLineReader.h"

namespace {

// What the capture source's stream reads: the start bytes already taken, then the rest of the descriptor.
struct CStreamCookie {
    int m_fd;
    bool m_bOwnsFd;
    std::string m_strStart;
    std::size_t m_startTaken = 0;
};

ssize_t ReadCookie(void* opaque, char* buffer, std::size_t size)
{
    auto* cookie = static_cast<CStreamCookie*>(opaque);
    if (cookie->m_startTaken < cookie->m_strStart.size()) {
        const std::size_t count = std::min(size, cookie->m_strStart.size() - cookie->m_startTaken);
        std::memcpy(buffer, cookie->m_strStart.data() + cookie->m_startTaken, count);
        cookie->m_startTaken += count;
        return static_cast<ssize_t>(count);
    }
    for (;;) {
        const ssize_t got = ::read(cookie->m_fd, buffer, size);
        if (got >= 0 || errno != EINTR)
            return got;
    }
}

int CloseCookie(void* opaque)
{
    const std::unique_ptr<CStreamCookie> cookie(static_cast<CStreamCookie*>(opaque));
    return cookie->m_bOwnsFd ? ::close(cookie->m_fd) : 0;
}

} // namespace

COpenedInput::~COpenedInput()
{
    if (m_bOwnsFd)
        ::close(m_fd);
}

bool COpenedInput::Open(const std::string& path, std::string& error)
{
    if (path == "-") {
        m_fd = STDIN_FILENO;
    } else {
        m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (m_fd < 0) {
            error = std::string("cannot open: ") + std::strerror(errno);
            return false;
        }
        m_bOwnsFd = true;
    }
    // Reads only while the bytes could still begin a capture, so a recording typed
    // at a terminal is not held up.
    while (m_startSize < kStartBytes && MayStartCapture(std::string_view(m_start, m_startSize))) {
        const ssize_t got = ::read(m_fd, m_start + m_startSize, kStartBytes - m_startSize);
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            error = std::string("cannot read: ") + std::strerror(errno);
            return false;
        }
        m_startSize += static_cast<std::size_t>(got);
    }
    m_bCapture = IsCaptureStart(std::string_view(m_start, m_startSize));
    return true;
}

void COpenedInput::Release()
{
    m_fd = -1;
    m_bOwnsFd = false;
    m_startSize = 0;
}

void COpenedInput::HandTo(CLineReader& reader)
{
    reader.Open(m_fd, m_bOwnsFd, std::string_view(m_start, m_startSize));
    Release();
}

std::FILE* COpenedInput::TakeStream(std::string& error)
{
    auto cookie = std::make_unique<CStreamCookie>(CStreamCookie{m_fd, m_bOwnsFd, std::string(m_start, m_startSize)});
    const cookie_io_functions_t functions = {ReadCookie, nullptr, nullptr, CloseCookie};
    std::FILE* stream = fopencookie(cookie.get(), "rb", functions);
    if (stream == nullptr) {
        error = std::strerror(errno);
        return nullptr;
    }
    // The stream owns the cookie from here on and frees it when closed.
    static_cast<void>(cookie.release());
    Release();
    return stream;
}
