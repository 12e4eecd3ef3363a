// Reads the frames of a capture file: pcapng with our own block reader, classic
// pcap through libpcap, and either of them compressed with gzip, told apart by
// content, never by name. Frames are numbered from 1, as tshark numbers them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "capture/CByteInput.h"
#include "capture/CaptureFrame.h"
#include "capture/ICaptureReader.h"

class CCaptureSource {
public:
    CCaptureSource();
    ~CCaptureSource();
    CCaptureSource(const CCaptureSource&) = delete;
    CCaptureSource& operator=(const CCaptureSource&) = delete;

    // Opens a capture file; "-" reads standard input. False with Error() set.
    bool Open(const std::string& path);
    // Reads an open stream, which the source closes (also when opening fails); `name`
    // stands for it in errors. False with Error() set.
    bool Open(std::FILE* stream, const std::string& name);
    // Reads an input that the source takes over; `name` stands for it in errors.
    bool Open(std::unique_ptr<CByteInput> input, const std::string& name);
    // The next frame; false at the end of the capture or on an error (then Failed()).
    // A capture cut short in the middle of a frame ends with an error naming the file
    // and that frame; every frame before it has been delivered.
    bool Next(CCaptureFrame& frame);

    bool Failed() const { return !m_error.empty(); }
    // "<file>: <what went wrong>", or "<file>: frame <n>: <what went wrong>".
    const std::string& Error() const { return m_error; }

private:
    void Close();
    bool Fail(const std::string& what);

    std::string m_name;
    std::string m_error;
    // Dropped in the reverse order: the reader reads the decompressed input, which reads the file's.
    std::unique_ptr<CByteInput> m_pFileInput;
    std::unique_ptr<CByteInput> m_pGzipInput;
    std::unique_ptr<ICaptureReader> m_pReader;
    std::vector<std::int32_t> m_vecLinkTypesSeen;
};
