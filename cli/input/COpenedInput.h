// An input opened once and told apart by its first bytes: a capture file (pcap
// or pcapng, or either gzip-compressed) or a recording (anything else). The
// bytes read to tell go on to whichever reader takes the input, so a pipe works
// as well as a file.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "capture/CByteInput.h"
#include "capture/CaptureFormat.h"

class CLineReader;

class COpenedInput {
public:
    COpenedInput() = default;
    ~COpenedInput();
    COpenedInput(const COpenedInput&) = delete;
    COpenedInput& operator=(const COpenedInput&) = delete;

    // Opens a file, or standard input for "-", and reads its start. False with what
    // went wrong ("cannot open: ..." or "cannot read: ...").
    bool Open(const std::string& path, std::string& error);

    bool IsCapture() const { return m_bCapture; }
    // Whether the input is a regular file, which has all its bytes: reading it never waits for more.
    bool IsRegularFile() const;

    // Hands the whole input on; this object holds nothing afterwards.
    void HandTo(CLineReader& reader);
    // The whole input for the capture source, which closes it; reads give what the
    // descriptor has, so a live pipe is not held up.
    std::unique_ptr<CByteInput> TakeInput();

private:
    static constexpr std::size_t kStartBytes = kCaptureMagicBytes;

    void Release();

    int m_fd = -1;
    bool m_bOwnsFd = false;
    bool m_bCapture = false;
    char m_start[kStartBytes] = {};
    std::size_t m_startSize = 0;
};
