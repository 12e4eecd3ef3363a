/*
 * Turns frames added in any order into one capture file in run order. Open makes the output and a
 * spool; Add appends a frame's bytes to the spool and keeps its offset and details in
 * m_vecSpooled; Finish sorts those records, drops repeats, picks the format and has WritePcap or
 * WritePcapng read each frame back and write it. Open must succeed first, and Finish can do its
 * work once, since it closes the output. The first error stays in m_strError and makes later calls
 * to Add and Finish return false.
 */
#include "CCaptureWriter.h"

#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "capture/PcapFormat.h"
#include "capture/PcapngFormat.h"
#include "link/LinkLayer.h"

namespace {

constexpr std::uint32_t kMicrosecondsPerSecond = 1000000;
constexpr std::uint32_t kNanosecondsPerSecond = 1000000000;
constexpr std::uint32_t kNanosecondsPerMicrosecond = 1000;

// The callers zero errno before their file work, so a failure that sets none reads "error" and not
// the text of some earlier one.
std::string SystemError() { return errno != 0 ? std::strerror(errno) : "error"; }

// Copies the value as it lies in memory, in the host's byte order, which readers learn from the
// magic number. The type of T sets the field's width, so the casts at the calls are part of the
// format.
template <typename T> void Append(std::vector<std::uint8_t>& out, T value)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&value);
    out.insert(out.end(), bytes, bytes + sizeof value);
}

void AppendPadded(std::vector<std::uint8_t>& out, const std::uint8_t* bytes, std::size_t size)
{
    out.insert(out.end(), bytes, bytes + size);
    // Pcapng aligns to 32 bits: 5 bytes are followed by 3 zeros, 8 bytes by none.
    out.resize(out.size() + PcapngPadded(size) - size, 0);
}

// A frame whose time needs nanoseconds to stay as it was, in value and in the decimals it prints with:
// microseconds keep every other frame's.
constexpr std::uint8_t kMicrosecondDecimals = 6;
bool NeedsNanoseconds(const CCaptureTime& time)
{
    // 1500 ns needs nanoseconds; 2000 ns does not, unless it was given with more than 6 decimals.
    return time.m_decimals > kMicrosecondDecimals || time.m_nanoseconds % kNanosecondsPerMicrosecond != 0;
}

} // namespace

CCaptureWriter::~CCaptureWriter()
{
    if (m_pSpool != nullptr)
        std::fclose(m_pSpool);
    // Still open only if Finish did not get as far as closing it, which sets the pointer to null.
    if (m_pOutput != nullptr)
        std::fclose(m_pOutput);
}

bool CCaptureWriter::Fail(const std::string& what)
{
    // The first message is kept, so a general one from a caller further up does not hide the
    // specific cause. The constant false lets callers return the result directly.
    if (m_strError.empty())
        m_strError = m_strPath + ": " + what;
    return false;
}

bool CCaptureWriter::Open(const std::string& path)
{
    m_strPath = path;
    errno = 0;
    m_pOutput = std::fopen(path.c_str(), "wb");
    if (m_pOutput == nullptr)
        return Fail("cannot open for writing: " + SystemError());
    m_pSpool = std::tmpfile();
    if (m_pSpool == nullptr)
        return Fail("cannot make a temporary file for the frames: " + SystemError());
    return true;
}

bool CCaptureWriter::Add(std::uint64_t order, std::int32_t linkType, const CCaptureTime& time, std::uint32_t wireLength,
                         CByteView bytes)
{
    if (m_pSpool == nullptr || !m_strError.empty())
        return false;
    // The spool is read back by offset, which a 32-bit off_t bounds.
    if (m_spoolBytes + bytes.Size() > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()))
        return Fail("more frames than the temporary file of frames can hold");
    errno = 0;
    if (bytes.Size() != 0 && std::fwrite(bytes.m_data, 1, bytes.Size(), m_pSpool) != bytes.Size())
        return Fail("cannot write the temporary file of frames: " + SystemError());
    // Recorded only once the bytes are in the spool. The offset is the spool's size before this
    // frame: frames of 60 and 100 bytes lie at 0 and 60.
    m_vecSpooled.push_back(
        CSpooled{order, m_spoolBytes, static_cast<std::uint32_t>(bytes.Size()), wireLength, linkType, time});
    m_spoolBytes += bytes.Size();
    return true;
}

void CCaptureWriter::NoteLinkType(std::int32_t linkType)
{
    // Negative means none noted yet, so later calls change nothing.
    if (m_emptyLinkType < 0)
        m_emptyLinkType = linkType;
}

std::uint64_t CCaptureWriter::Frames() const
{
    // Counts on a sorted copy and leaves the spooled records as they are: orders 3, 5, 3 give 2.
    std::vector<std::uint64_t> orders;
    orders.reserve(m_vecSpooled.size());
    for (const CSpooled& frame : m_vecSpooled)
        orders.push_back(frame.m_order);
    std::sort(orders.begin(), orders.end());
    return static_cast<std::uint64_t>(std::unique(orders.begin(), orders.end()) - orders.begin());
}

bool CCaptureWriter::Finish()
{
    // A frame that could not be spooled leaves the capture incomplete: the run says so.
    if (m_pOutput == nullptr || m_pSpool == nullptr || !m_strError.empty())
        return false;
    // Sorting has to come first, because std::unique drops only neighbours. Being stable, it
    // leaves the copy added first at the front of equal orders, and that is the one kept.
    std::stable_sort(m_vecSpooled.begin(), m_vecSpooled.end(),
                     [](const CSpooled& left, const CSpooled& right) { return left.m_order < right.m_order; });
    m_vecSpooled.erase(
        std::unique(m_vecSpooled.begin(), m_vecSpooled.end(),
                    [](const CSpooled& left, const CSpooled& right) { return left.m_order == right.m_order; }),
        m_vecSpooled.end());
    // With no frames the lambda is never called, so front() is not touched and the capture is a
    // classic pcap.
    m_bPcapng = std::any_of(m_vecSpooled.begin(), m_vecSpooled.end(), [this](const CSpooled& frame) {
        return frame.m_linkType != m_vecSpooled.front().m_linkType;
    });
    errno = 0;
    // Flushing here brings out write errors still waiting in the buffer, while the result can be
    // reported.
    const bool written = (m_bPcapng ? WritePcapng() : WritePcap()) && std::fflush(m_pOutput) == 0;
    if (!written)
        Fail("cannot write: " + SystemError());
    const bool closed = std::fclose(m_pOutput) == 0;
    // The stream is gone even when fclose fails; null keeps the destructor from closing it again
    // and makes a second Finish return false.
    m_pOutput = nullptr;
    if (written && !closed)
        return Fail("cannot write: " + SystemError());
    return written;
}

bool CCaptureWriter::Put(const void* bytes, std::size_t size)
{
    return size == 0 || std::fwrite(bytes, 1, size, m_pOutput) == size;
}

bool CCaptureWriter::ReadBack(const CSpooled& frame)
{
    m_vecBytes.resize(frame.m_capturedLength);
    // The seek also does what C requires between writing a stream and reading from it. Each call
    // overwrites m_vecBytes, so its content lasts until the next frame is read back.
    return fseeko(m_pSpool, static_cast<off_t>(frame.m_offset), SEEK_SET) == 0 &&
           (frame.m_capturedLength == 0 ||
            std::fread(m_vecBytes.data(), 1, frame.m_capturedLength, m_pSpool) == frame.m_capturedLength);
}

bool CCaptureWriter::SplitTime(const CSpooled& frame, bool nanoseconds, std::uint64_t& seconds, std::uint32_t& fraction)
{
    // A frame stored without a time (a pcapng simple packet block) is written at 0.
    const CCaptureTime time = frame.m_time.m_bKnown ? frame.m_time : CCaptureTime();
    if (time.m_seconds < 0)
        return Fail("a frame's time is before 1970, which a capture file cannot hold");
    seconds = static_cast<std::uint64_t>(time.m_seconds);
    // Microseconds are chosen only when no frame sharing the resolution needs more, so the
    // division loses nothing: 7000 ns becomes 7.
    fraction = nanoseconds ? time.m_nanoseconds : time.m_nanoseconds / kNanosecondsPerMicrosecond;
    return true;
}

bool CCaptureWriter::WritePcap()
{
    // The magic number sets one resolution for the whole file, so a single frame that needs
    // nanoseconds switches every record to them.
    const bool nanoseconds = std::any_of(m_vecSpooled.begin(), m_vecSpooled.end(),
                                         [](const CSpooled& frame) { return NeedsNanoseconds(frame.m_time); });
    // Raised to the longest frame if need be, so that no record is longer than the header
    // announces.
    std::uint32_t snapshot = kPcapMaxSnapshotLength;
    for (const CSpooled& frame : m_vecSpooled)
        snapshot = std::max(snapshot, frame.m_capturedLength);
    // Finish comes here only when all frames share a link type, so the first one speaks for them.
    // An empty capture takes the noted type, or Ethernet if none was noted.
    const std::int32_t linkType = !m_vecSpooled.empty()  ? m_vecSpooled.front().m_linkType
                                  : m_emptyLinkType >= 0 ? m_emptyLinkType
                                                         : kLinkTypeEthernet;
    const std::uint32_t reserved = 0;
    if (!PutValue(nanoseconds ? kPcapMagicNanoseconds : kPcapMagicMicroseconds) || !PutValue(kPcapMajorVersion) ||
        !PutValue(kPcapMinorVersion) || !PutValue(reserved) || !PutValue(reserved) || !PutValue(snapshot) ||
        !PutValue(static_cast<std::uint32_t>(linkType)))
        return false;
    for (const CSpooled& frame : m_vecSpooled) {
        std::uint64_t seconds = 0;
        std::uint32_t fraction = 0;
        if (!SplitTime(frame, nanoseconds, seconds, fraction))
            return false;
        if (seconds > std::numeric_limits<std::uint32_t>::max())
            return Fail("a frame's time is after 2106, which a pcap file cannot hold");
        // ReadBack must come first, as it fills m_vecBytes, which the last Put writes out.
        if (!ReadBack(frame) || !PutValue(static_cast<std::uint32_t>(seconds)) || !PutValue(fraction) ||
            !PutValue(frame.m_capturedLength) || !PutValue(frame.m_wireLength) ||
            !Put(m_vecBytes.data(), m_vecBytes.size()))
            return false;
    }
    return true;
}

bool CCaptureWriter::WritePcapng()
{
    std::vector<std::uint8_t> block;
    // The length covers the whole block and stands on both sides of the body, so that readers can
    // also step backwards. The section header's 16-byte body gives 28. Bodies must already be
    // padded to 32 bits.
    const auto putBlock = [&](EPcapngBlock type, const std::vector<std::uint8_t>& body) {
        const auto length = static_cast<std::uint32_t>(kPcapngBlockFrameBytes + body.size());
        return PutValue(static_cast<std::uint32_t>(type)) && PutValue(length) && Put(body.data(), body.size()) &&
               PutValue(length);
    };
    Append(block, kPcapngByteOrderMagic);
    Append(block, kPcapngMajorVersion);
    Append(block, kPcapngMinorVersion);
    Append(block, kPcapngSectionLengthUnknown);
    if (!putBlock(EPcapngBlock::kSectionHeader, block))
        return false;

    // One interface per link type, in the order of their first frames.
    std::vector<std::int32_t> linkTypes;
    // Runs parallel to linkTypes; the shared index is the interface number. Link types 1, 101, 1
    // give interfaces 0 and 1, and a frame needing nanoseconds affects only its own interface.
    std::vector<bool> nanoseconds;
    for (const CSpooled& frame : m_vecSpooled) {
        const auto found = std::find(linkTypes.begin(), linkTypes.end(), frame.m_linkType);
        const std::size_t at = static_cast<std::size_t>(found - linkTypes.begin());
        if (found == linkTypes.end()) {
            linkTypes.push_back(frame.m_linkType);
            nanoseconds.push_back(false);
        }
        if (NeedsNanoseconds(frame.m_time))
            nanoseconds[at] = true;
    }
    for (std::size_t interface = 0; interface < linkTypes.size(); ++interface) {
        block.clear();
        Append(block, static_cast<std::uint16_t>(linkTypes[interface]));
        Append(block, std::uint16_t{0});
        Append(block, kPcapMaxSnapshotLength);
        // Without this option pcapng times count microseconds, so only interfaces that need
        // nanoseconds carry it, closed by the end-of-options mark.
        if (nanoseconds[interface]) {
            Append(block, kPcapngOptionTimeResolution);
            Append(block, std::uint16_t{1});
            AppendPadded(block, &kPcapngTimeResolutionNanoseconds, 1);
            Append(block, kPcapngOptionEnd);
            Append(block, std::uint16_t{0});
        }
        if (!putBlock(EPcapngBlock::kInterfaceDescription, block))
            return false;
    }
    for (const CSpooled& frame : m_vecSpooled) {
        // linkTypes no longer changes, so this finds the number under which the interface was
        // described.
        const auto interface = static_cast<std::size_t>(
            std::find(linkTypes.begin(), linkTypes.end(), frame.m_linkType) - linkTypes.begin());
        std::uint64_t seconds = 0;
        std::uint32_t fraction = 0;
        if (!SplitTime(frame, nanoseconds[interface], seconds, fraction) || !ReadBack(frame))
            return false;
        // One 64-bit count since 1970 in the interface's unit: 2 s and 5 microseconds make
        // 2000005.
        const std::uint64_t units =
            seconds * (nanoseconds[interface] ? kNanosecondsPerSecond : kMicrosecondsPerSecond) + fraction;
        block.clear();
        Append(block, static_cast<std::uint32_t>(interface));
        // The high half goes first whatever the host's byte order: 5000000000 units are written as
        // 1 and 705032704.
        Append(block, static_cast<std::uint32_t>(units >> 32));
        Append(block, static_cast<std::uint32_t>(units));
        // The length without padding, by which a reader tells the frame's bytes from the zeros
        // after them.
        Append(block, frame.m_capturedLength);
        Append(block, frame.m_wireLength);
        AppendPadded(block, m_vecBytes.data(), m_vecBytes.size());
        if (!putBlock(EPcapngBlock::kEnhancedPacket, block))
            return false;
    }
    return true;
}
