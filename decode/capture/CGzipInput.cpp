/*
 * Decompresses gzip data as it is asked for. ReadSome points zlib at the caller's buffer and runs
 * inflate until some output appears, calling Refill when the compressed chunk is used up. Input
 * left over after a call stays in the z_stream for the next one, and m_bEnded stops further work
 * after the end or an error.
 */
#include "capture/CGzipInput.h"

#include <zlib.h>

#include <algorithm>

namespace {

constexpr std::size_t kCompressedChunkBytes = 64 * 1024;
constexpr int kGzipOnly = 16 + MAX_WBITS; // inflate's window bits for a gzip header and trailer
// inflate counts in uInt: a read asks for no more than this at a time.
constexpr std::size_t kMaxOutputBytes = 1u << 30;

std::string ZlibError(const z_stream& stream, int result)
{
    return std::string("gzip: ") + (stream.msg != nullptr ? stream.msg : zError(result));
}

} // namespace

struct CGzipInput::CInflater {
    // Zeroed, as inflateInit2 reads the allocator and input fields: null allocators select zlib's
    // own.
    z_stream m_stream{};
    bool m_bReady = false;

    CInflater() { m_bReady = inflateInit2(&m_stream, kGzipOnly) == Z_OK; }
    ~CInflater()
    {
        if (m_bReady)
            inflateEnd(&m_stream);
    }
    CInflater(const CInflater&) = delete;
    CInflater& operator=(const CInflater&) = delete;
};

CGzipInput::CGzipInput(CByteInput& compressed)
    : m_compressed(compressed), m_pInflater(std::make_unique<CInflater>()), m_vecCompressed(kCompressedChunkBytes)
{
    if (!m_pInflater->m_bReady) {
        SetError(ZlibError(m_pInflater->m_stream, Z_MEM_ERROR));
        m_bEnded = true;
    }
}

CGzipInput::~CGzipInput() = default;

bool CGzipInput::Refill()
{
    z_stream& stream = m_pInflater->m_stream;
    const std::size_t got = m_compressed.ReadAvailable(m_vecCompressed.data(), m_vecCompressed.size());
    if (got == 0) {
        m_bEnded = true;
        if (m_compressed.Failed())
            SetError(m_compressed.Error());
        else if (m_bInMember)
            SetError("gzip: the compressed data is cut short");
        return false;
    }
    stream.next_in = m_vecCompressed.data();
    stream.avail_in = static_cast<uInt>(got);
    return true;
}

std::size_t CGzipInput::ReadSome(std::uint8_t* buffer, std::size_t size)
{
    z_stream& stream = m_pInflater->m_stream;
    const auto wanted = static_cast<uInt>(std::min(size, kMaxOutputBytes));
    stream.next_out = buffer;
    stream.avail_out = wanted;
    // Stops at the first output, however little, so a live pipe is not held up; a gzip header
    // alone gives none, and the loop goes on. It relies on `size` not being 0, which the base
    // class's methods ensure.
    while (stream.avail_out == wanted && !m_bEnded) {
        if (stream.avail_in == 0 && !Refill())
            break;
        const int result = inflate(&stream, Z_NO_FLUSH);
        if (result == Z_STREAM_END) {
            // Another member may follow.
            inflateReset(&stream);
            // inflateReset leaves next_in and avail_in alone, so bytes already read past the
            // trailer start the next member.
            m_bInMember = false;
        } else if (result == Z_OK || result == Z_BUF_ERROR) {
            m_bInMember = true;
        } else {
            SetError(ZlibError(stream, result));
            m_bEnded = true;
        }
    }
    return wanted - stream.avail_out;
}
