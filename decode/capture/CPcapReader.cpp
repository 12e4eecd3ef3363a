#include "capture/CPcapReader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <pcap/pcap.h>

#include "capture/InputStream.h"
#include "capture/PcapFormat.h"
#include "link/LinkLayer.h"

namespace {

constexpr std::uint8_t kNanosecondDecimals = 9;
// Reads this large go straight from the descriptor into the buffer (CDescriptorInput).
constexpr std::size_t kReadBytes = std::size_t{256} << 10;
// Reads no smaller than this, so that each is one of CDescriptorInput's direct ones.
constexpr std::size_t kMinReadBytes = std::size_t{64} << 10;
constexpr std::uint32_t kSignBit = 0x80000000U;
// The link type field's low bits; libpcap keeps the others apart (LT_LINKTYPE).
constexpr std::uint32_t kLinkTypeMask = 0x03FFFFFF;

// Link types whose records libpcap hands on as they are in the file, whatever its
// byte order (it rewrites the cooked headers' protocol fields in a file of the other
// order, so those are read here only in this machine's order).
constexpr std::int32_t kAnyOrderLinkTypes[] = {kLinkTypeNull, kLinkTypeEthernet, kLinkTypeRaw, kLinkTypeLoop,
                                               kLinkTypeIpv4};
constexpr std::int32_t kOwnOrderLinkTypes[] = {kLinkTypeLinuxSll, kLinkTypeLinuxSll2};

template <std::size_t N> bool Holds(const std::int32_t (&linkTypes)[N], std::int32_t linkType)
{
    return std::find(std::begin(linkTypes), std::end(linkTypes), linkType) != std::end(linkTypes);
}

// libpcap reports a platform's DLT_* value; the decoder speaks the file format's LINKTYPE_*.
std::int32_t ToLinkType(int dlt)
{
    switch (dlt) {
    case DLT_RAW:
        return kLinkTypeRaw;
    case DLT_LOOP:
        return kLinkTypeLoop;
    default:
        return dlt;
    }
}

} // namespace

CPcapReader::~CPcapReader()
{
    if (m_pHandle != nullptr)
        pcap_close(m_pHandle);
}

bool CPcapReader::Open()
{
    m_vecBuffer.resize(kReadBytes);
    if (Fill(kPcapFileHeaderBytes) >= kPcapFileHeaderBytes && TakeOwnHeader()) {
        m_strFileHeader.assign(reinterpret_cast<const char*>(Unread()), kPcapFileHeaderBytes);
        m_unreadFrom += kPcapFileHeaderBytes;
        m_bOwn = true;
        return true;
    }
    return OpenThroughLibpcap();
}

bool CPcapReader::TakeOwnHeader()
{
    const std::uint32_t magic = U32(0);
    if (magic != kPcapMagicMicroseconds && magic != kPcapMagicNanoseconds) {
        m_bSwapped = true;
        if (U32(0) != kPcapMagicMicroseconds && U32(0) != kPcapMagicNanoseconds)
            return false;
    }
    // Version 2.4 has the lengths in their present order; older ones go to libpcap.
    std::uint16_t major = 0;
    std::uint16_t minor = 0;
    std::memcpy(&major, Unread() + 4, sizeof major);
    std::memcpy(&minor, Unread() + 6, sizeof minor);
    if (m_bSwapped) {
        major = static_cast<std::uint16_t>((major >> 8) | (major << 8));
        minor = static_cast<std::uint16_t>((minor >> 8) | (minor << 8));
    }
    m_snapLength = U32(16);
    const auto linkType = static_cast<std::int32_t>(U32(20) & kLinkTypeMask);
    // A snapshot length of 0 or beyond libpcap's maximum it replaces by its own.
    if (major != kPcapMajorVersion || minor != kPcapMinorVersion || m_snapLength == 0 ||
        m_snapLength > kPcapMaxSnapshotLength)
        return false;
    if (!Holds(kAnyOrderLinkTypes, linkType) && (m_bSwapped || !Holds(kOwnOrderLinkTypes, linkType)))
        return false;
    m_linkType = linkType;
    return true;
}

bool CPcapReader::OpenThroughLibpcap()
{
    // The file header, once it has been taken here, and the bytes read and not handed
    // on, where they lie (the buffer does not change from here on):
    // libpcap reads on from the first frame not handed on.
    m_pHeaderThenInput =
        std::make_unique<CPrefixedInput>(m_strFileHeader, CByteView(Unread(), m_unreadTo - m_unreadFrom), m_input);
    m_bOwn = false;
    std::FILE* stream = OpenInputStream(*m_pHeaderThenInput);
    if (stream == nullptr) {
        m_error = std::string("cannot read: ") + std::strerror(errno);
        return false;
    }
    char message[PCAP_ERRBUF_SIZE] = "";
    const unsigned precision =
        m_decimals == kNanosecondDecimals ? PCAP_TSTAMP_PRECISION_NANO : PCAP_TSTAMP_PRECISION_MICRO;
    m_pHandle = pcap_fopen_offline_with_tstamp_precision(stream, precision, message);
    if (m_pHandle == nullptr) {
        std::fclose(stream); // libpcap keeps a stream only once it has opened it
        m_error = m_input.Failed() ? m_input.Error() : message;
        return false;
    }
    m_linkType = ToLinkType(pcap_datalink(m_pHandle));
    return true;
}

std::size_t CPcapReader::Refill(std::size_t size)
{
    while (m_unreadTo - m_unreadFrom < size && !m_input.Failed()) {
        if (m_vecBuffer.size() - m_unreadFrom < size || m_vecBuffer.size() - m_unreadTo < kMinReadBytes) {
            // Near the end: the unread bytes move to the front, the buffer grows for a long frame.
            const std::size_t unread = m_unreadTo - m_unreadFrom;
            std::memmove(m_vecBuffer.data(), Unread(), unread);
            m_unreadFrom = 0;
            m_unreadTo = unread;
            if (m_vecBuffer.size() < size)
                m_vecBuffer.resize(size);
        }
        const std::size_t got = m_input.ReadAvailable(m_vecBuffer.data() + m_unreadTo, m_vecBuffer.size() - m_unreadTo);
        if (got == 0)
            break;
        m_unreadTo += got;
    }
    return m_unreadTo - m_unreadFrom;
}

bool CPcapReader::Next(CCaptureFrame& frame)
{
    if (m_bOwn)
        return NextOwn(frame);
    return m_pHandle != nullptr && NextThroughLibpcap(frame);
}

bool CPcapReader::NextOwn(CCaptureFrame& frame)
{
    const std::size_t available = Fill(kPcapRecordHeaderBytes);
    if (available == 0 && !m_input.Failed())
        return false;
    // A frame cut short, one longer than the snapshot length, a read that failed, or
    // a time past 2038 (which libpcap versions extend differently): libpcap reads on
    // from this frame, and says what is wrong in its own words.
    if (available < kPcapRecordHeaderBytes)
        return OpenThroughLibpcap() && NextThroughLibpcap(frame);
    // The record header's fields, each read once: a refill below moves the bytes.
    const std::uint32_t seconds = U32(0);
    const std::uint32_t fraction = U32(4);
    const std::uint32_t captured = U32(8);
    const std::uint32_t wireLength = U32(12);
    if (captured > m_snapLength || (seconds & kSignBit) != 0 ||
        Fill(kPcapRecordHeaderBytes + captured) < kPcapRecordHeaderBytes + captured)
        return OpenThroughLibpcap() && NextThroughLibpcap(frame);
    frame.m_number = ++m_frameCount;
    frame.m_linkType = m_linkType;
    frame.m_bytes = CByteView(Unread() + kPcapRecordHeaderBytes, captured);
    frame.m_wireLength = wireLength;
    SetTime(frame, seconds, fraction);
    m_unreadFrom += kPcapRecordHeaderBytes + captured;
    return true;
}

void CPcapReader::SetTime(CCaptureFrame& frame, std::int64_t seconds, std::uint32_t fraction) const
{
    frame.m_time.m_seconds = seconds;
    frame.m_time.m_nanoseconds = fraction * (m_decimals == kNanosecondDecimals ? 1U : 1000U);
    frame.m_time.m_decimals = m_decimals;
    frame.m_time.m_bKnown = true;
}

bool CPcapReader::NextThroughLibpcap(CCaptureFrame& frame)
{
    pcap_pkthdr* header = nullptr;
    const u_char* data = nullptr;
    const int result = pcap_next_ex(m_pHandle, &header, &data);
    if (result == 1) {
        frame.m_number = ++m_frameCount;
        frame.m_linkType = m_linkType;
        frame.m_bytes = CByteView(data, header->caplen);
        frame.m_wireLength = header->len;
        SetTime(frame, static_cast<std::int64_t>(header->ts.tv_sec), static_cast<std::uint32_t>(header->ts.tv_usec));
        return true;
    }
    if (result != PCAP_ERROR_BREAK)
        m_error = "frame " + std::to_string(m_frameCount + 1) + ": " +
                  (m_input.Failed() ? m_input.Error() : std::string(pcap_geterr(m_pHandle)));
    pcap_close(m_pHandle);
    m_pHandle = nullptr;
    return false;
}
