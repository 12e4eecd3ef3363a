// A capture's bytes read forward once: from a stream, or decompressed from
// another input. Its first bytes can be looked at before they are read, so that
// the reader that takes the input still reads them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "ByteView.h"

class CByteInput {
public:
    static constexpr std::size_t kMaxPeekBytes = 8;

    CByteInput() = default;
    virtual ~CByteInput() = default;
    CByteInput(const CByteInput&) = delete;
    CByteInput& operator=(const CByteInput&) = delete;

    // Up to `size` bytes into `buffer`; fewer only at the end of the input or on an
    // error (then Failed()).
    std::size_t Read(void* buffer, std::size_t size);
    // As many bytes as one read gives, up to `size`: none only at the end of the input
    // or on an error. A live pipe then hands on each frame as it arrives.
    std::size_t ReadAvailable(void* buffer, std::size_t size);
    // The first `size` bytes (at most kMaxPeekBytes; fewer when the input is shorter),
    // left for Read. Only before the first Read.
    std::string_view Peek(std::size_t size);

    bool Failed() const { return !m_error.empty(); }
    // What went wrong, e.g. "cannot read: Input/output error".
    const std::string& Error() const { return m_error; }

protected:
    // Some bytes, none at the end of the input or on an error (then SetError).
    virtual std::size_t ReadSome(std::uint8_t* buffer, std::size_t size) = 0;
    void SetError(const std::string& error) { m_error = error; }

private:
    std::uint8_t m_peeked[kMaxPeekBytes] = {};
    std::size_t m_peekedSize = 0;
    std::size_t m_peekedTaken = 0;
    std::string m_error;
};

// A file descriptor, after `start`, bytes already read from it; closed when owned.
// Small reads (a pcapng block's header, say) are served from a buffer that one
// read call fills with what there is, so that a file takes few system calls and
// a live pipe still hands on each frame as it arrives. A read a signal interrupts
// is made again unless `stopped` says to stop: then it fails with the interruption
// as its error.
class CDescriptorInput final : public CByteInput {
public:
    using StopCheck = bool (*)();

    CDescriptorInput(int fd, bool ownsFd, std::string start, StopCheck stopped = nullptr);
    ~CDescriptorInput() override;

protected:
    std::size_t ReadSome(std::uint8_t* buffer, std::size_t size) override;

private:
    static constexpr std::size_t kBufferBytes = std::size_t{64} << 10;

    // One read call's bytes into `buffer`; 0 at the end or on an error (then SetError).
    std::size_t ReadCall(std::uint8_t* buffer, std::size_t size);

    int m_fd;
    bool m_bOwnsFd;
    std::string m_strStart;
    std::size_t m_startTaken = 0;
    StopCheck m_pStopped;
    std::unique_ptr<std::uint8_t[]> m_pBuffer;
    std::size_t m_bufferedFrom = 0; // the unread bytes of m_pBuffer
    std::size_t m_bufferedTo = 0;
};

// Bytes already taken from another input (a copy, then bytes borrowed where they
// lie), then the rest of that input: so that a reader can be handed the input
// whole again. The borrowed bytes and the rest must outlive this input.
class CPrefixedInput final : public CByteInput {
public:
    CPrefixedInput(std::string start, CByteView borrowed, CByteInput& rest)
        : m_strStart(std::move(start)), m_borrowed(borrowed), m_rest(rest)
    {
    }

protected:
    std::size_t ReadSome(std::uint8_t* buffer, std::size_t size) override;

private:
    std::string m_strStart;
    std::size_t m_startTaken = 0;
    CByteView m_borrowed;
    std::size_t m_borrowedTaken = 0;
    CByteInput& m_rest;
};

// A stdio stream, which the input closes.
class CStreamInput final : public CByteInput {
public:
    explicit CStreamInput(std::FILE* stream) : m_pStream(stream) {}
    ~CStreamInput() override;

protected:
    std::size_t ReadSome(std::uint8_t* buffer, std::size_t size) override;

private:
    std::FILE* m_pStream;
};
