// An input opened once and told apart by its first bytes: a capture file (pcap
// or pcapng, or either gzip-compressed) or a recording (anything else). The
// bytes read to tell go on to whichever reader takes the input, so a pipe works
// as well as a file.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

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

    // Hands the whole input on; this object holds nothing afterwards.
    void HandTo(CLineReader& reader);
    // A stream of the whole input for the capture source, which closes it; null with the reason.
    std::FILE* TakeStream(std::string& error);

private:
    static constexpr std::size_t kStartBytes = kCaptureMagicBytes;

    void Release();

    int m_fd = -1;
    bool m_bOwnsFd = false;
    bool m_bCapture = false;
    char m_start[kStartBytes] = {};
    std::size_t m_startSize = 0;
};
