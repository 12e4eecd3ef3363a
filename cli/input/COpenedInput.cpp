/*
 * Reads the first bytes of an input to decide its kind, then passes the descriptor, its ownership
 * and those bytes on together. Open comes first, then either HandTo or TakeInput; both end in
 * Release, so the destructor does not close a descriptor that now belongs to the taker.
 */
#include "input/COpenedInput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>

#include "capture/CaptureFormat.h"
#include "common/StopSignals.h"
#include "input/CLineReader.h"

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
    while (m_startSize < kStartBytes && MayStartCapture(std::string_view(m_start, m_startSize)) && !StopRequested()) {
        // A pipe may give fewer bytes than asked, so they gather over several reads.
        const ssize_t got = ::read(m_fd, m_start + m_startSize, kStartBytes - m_startSize);
        // An input shorter than kStartBytes is judged by what it has.
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            // An owned descriptor stays open here until the destructor closes it.
            error = std::string("cannot read: ") + std::strerror(errno);
            return false;
        }
        m_startSize += static_cast<std::size_t>(got);
    }
    m_bCapture = IsCaptureStart(std::string_view(m_start, m_startSize));
    return true;
}

bool COpenedInput::IsRegularFile() const
{
    struct stat status = {};
    return m_fd >= 0 && ::fstat(m_fd, &status) == 0 && S_ISREG(status.st_mode);
}

void COpenedInput::Release()
{
    // m_bCapture is kept, so IsCapture still answers after the input is handed on.
    m_fd = -1;
    m_bOwnsFd = false;
    m_startSize = 0;
}

void COpenedInput::HandTo(CLineReader& reader)
{
    reader.Open(m_fd, m_bOwnsFd, std::string_view(m_start, m_startSize));
    Release();
}

std::unique_ptr<CByteInput> COpenedInput::TakeInput()
{
    // The start is copied into a string, so the new input does not depend on this object's array.
    auto input = std::make_unique<CDescriptorInput>(m_fd, m_bOwnsFd, std::string(m_start, m_startSize), &StopRequested);
    Release();
    return input;
}
