// Where results go: lines are appended to a buffer that is written out in large blocks.
#pragma once

#include <string>
#include <string_view>

#include "CTextBuffer.h"

class COutputSink {
public:
    COutputSink();
    ~COutputSink();
    COutputSink(const COutputSink&) = delete;
    COutputSink& operator=(const COutputSink&) = delete;

    // Standard output for an empty path or "-"; false with the reason.
    bool Open(const std::string& path, std::string& error);

    // Lines are appended here; call LineDone after each.
    CTextBuffer& Buffer() { return m_buffer; }
    void LineDone()
    {
        if (m_buffer.Size() >= kFlushBytes)
            Flush();
    }

    // Whole lines formatted elsewhere: a large piece is written out as it is, after what is buffered,
    // not copied into the buffer.
    void Write(std::string_view lines);
    // Writes out everything buffered; false once any write has failed.
    bool Flush();
    bool Failed() const { return !m_strError.empty(); }
    const std::string& Error() const { return m_strError; }

private:
    static constexpr std::size_t kFlushBytes = std::size_t{1} << 18;
    static constexpr std::size_t kWrittenAloneBytes = std::size_t{32} << 10; // Write's pieces from here

    void WriteOut(std::string_view text);

    int m_fd;
    bool m_bOwnsFd = false;
    CTextBuffer m_buffer;
    std::string m_strError;
};
