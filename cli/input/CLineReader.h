// Reads an input as lines, in large blocks. Every line handed out is followed
// by at least kLinePadding readable bytes, as the JSON parser requires.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class CLineReader {
public:
    static constexpr std::size_t kLinePadding = 64;
    // Lines this long or longer are reported and skipped: the JSON parser needs
    // about 14 bytes of working memory per byte of a line.
    static constexpr std::size_t kMaxLineBytes = std::size_t{16} << 20;

    static constexpr std::size_t kDefaultCapacity = std::size_t{1} << 20;

    enum class EResult { kLine, kEnd, kTooLong, kReadError };

    // `capacity`: the bytes read at a time to begin with; it doubles for longer lines.
    explicit CLineReader(std::size_t capacity = kDefaultCapacity);
    ~CLineReader();
    CLineReader(const CLineReader&) = delete;
    CLineReader& operator=(const CLineReader&) = delete;

    // Opens a file, or standard input for "-"; false with the reason.
    bool Open(const std::string& path, std::string& error);
    // Reads an open descriptor (closed by Close when `owned`); `start`, the few bytes
    // already read from it, comes first.
    void Open(int fd, bool owned, std::string_view start);
    void Close();

    // The next line without its "\n" or "\r\n" (and without a byte-order mark on
    // line 1); kTooLong for a line of kMaxLineBytes or more, which is skipped.
    EResult Next(std::string_view& line, std::string& error);

    // 1-based number of the line last handed out or skipped.
    std::uint64_t LineNumber() const { return m_lineNumber; }

    // Whether a complete line waits, so that Next hands it out without reading.
    bool HasLineAhead() const;
    // Whether reading on would wait for the input (a pipe that holds nothing yet).
    bool WouldWait() const;

private:
    // Reads more bytes after the pending ones; false at the end of input or on error.
    bool Fill(std::string& error);
    std::string_view TakeLine(std::size_t end, std::size_t next);

    int m_fd = -1;
    bool m_bOwnsFd = false;
    bool m_bEnd = false;
    bool m_bReadFailed = false;
    bool m_bSkipping = false; // inside a line that is too long
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_capacity = 0; // usable bytes; the padding lies beyond
    std::size_t m_begin = 0;    // first pending byte
    std::size_t m_scanned = 0;  // pending bytes before this hold no newline
    std::size_t m_end = 0;      // end of the bytes read
    std::uint64_t m_lineNumber = 0;
};
