/*
 * Turns a file, stream or ready-made input into a run of frames. Every successful Open goes
 * through the one that takes a CByteInput: it peeks at the magic bytes, puts a gzip layer over the
 * file's input if they call for it, and picks the reader by the magic then found. Next draws
 * frames from that reader until it gives none, when everything is closed; the error text stays for
 * Error().
 */
#include "capture/CCaptureSource.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include <unistd.h>

#include "capture/CPcapReader.h"
#include "capture/CPcapngReader.h"
#include "capture/CaptureFormat.h"
#ifdef QEL_HAVE_ZLIB
#include "capture/CGzipInput.h"
#endif

namespace {

constexpr const char* kStandardInput = "-";

} // namespace

CCaptureSource::CCaptureSource() = default;

CCaptureSource::~CCaptureSource() { Close(); }

void CCaptureSource::Close()
{
    m_pReader.reset();
    m_pGzipInput.reset();
    m_pFileInput.reset();
}

bool CCaptureSource::Fail(const std::string& what)
{
    // Built before Close, since `what` may be the error string of the input, which Close destroys.
    m_error = m_name + ": " + what;
    Close();
    return false;
}

bool CCaptureSource::Open(const std::string& path)
{
    if (path == kStandardInput)
        return Open(std::make_unique<CDescriptorInput>(STDIN_FILENO, false, std::string()), "standard input");
    std::FILE* stream = std::fopen(path.c_str(), "rb");
    if (stream == nullptr) {
        Close();
        m_name = path;
        return Fail(std::string("cannot open: ") + std::strerror(errno));
    }
    return Open(stream, path);
}

bool CCaptureSource::Open(std::FILE* stream, const std::string& name)
{
    return Open(std::make_unique<CStreamInput>(stream), name);
}

bool CCaptureSource::Open(std::unique_ptr<CByteInput> fileInput, const std::string& name)
{
    Close();
    m_name = name;
    m_error.clear();
    m_vecLinkTypesSeen.clear();
    m_pFileInput = std::move(fileInput);
    CByteInput* input = m_pFileInput.get();
    const CCaptureMagic* magic = FindCaptureMagic(input->Peek(kCaptureMagicBytes));
    if (magic != nullptr && magic->m_format == ECaptureFormat::kGzip) {
#ifdef QEL_HAVE_ZLIB
        m_pGzipInput = std::make_unique<CGzipInput>(*input);
        input = m_pGzipInput.get();
        magic = FindCaptureMagic(input->Peek(kCaptureMagicBytes));
        if (magic != nullptr && magic->m_format == ECaptureFormat::kGzip)
            magic = nullptr; // one layer of compression, as tshark reads
#else
        return Fail("compressed with gzip, which this build does not read (built without zlib)");
#endif
    }
    // Checked before the magic: a read that fails may also leave too few bytes to recognise, and
    // its own error says more than "neither a pcap nor a pcapng capture".
    if (input->Failed())
        return Fail(input->Error());
    if (magic == nullptr)
        return Fail(m_pGzipInput ? "decompressed, it is neither a pcap nor a pcapng capture"
                                 : "neither a pcap nor a pcapng capture");
    if (magic->m_format == ECaptureFormat::kPcapng)
        m_pReader = std::make_unique<CPcapngReader>(*input);
    else
        m_pReader = std::make_unique<CPcapReader>(*input, magic->m_decimals);
    if (!m_pReader->Open())
        return Fail(m_pReader->Error());
    return true;
}

// A frame from CPcapReader views memory that reader manages, so its bytes hold only until the next
// call.
bool CCaptureSource::Next(CCaptureFrame& frame)
{
    if (!m_pReader)
        return false;
    if (!m_pReader->Next(frame)) {
        if (!m_pReader->Error().empty())
            m_error = m_name + ": " + m_pReader->Error();
        Close();
        return false;
    }
    // Link types 1, 1, 113, 1 give true, false, true, false; Open clears the list.
    frame.m_bNewLinkType =
        std::find(m_vecLinkTypesSeen.begin(), m_vecLinkTypesSeen.end(), frame.m_linkType) == m_vecLinkTypesSeen.end();
    if (frame.m_bNewLinkType)
        m_vecLinkTypesSeen.push_back(frame.m_linkType);
    return true;
}
