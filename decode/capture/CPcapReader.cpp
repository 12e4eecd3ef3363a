#include "capture/CPcapReader.h"

#include <cerrno>
#include <cstring>

#include <pcap/pcap.h>

#include "capture/InputStream.h"
#include "link/LinkLayer.h"

namespace {

constexpr std::uint8_t kNanosecondDecimals = 9;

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
    std::FILE* stream = OpenInputStream(m_input);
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

bool CPcapReader::Next(CCaptureFrame& frame)
{
    if (m_pHandle == nullptr)
        return false;
    pcap_pkthdr* header = nullptr;
    const u_char* data = nullptr;
    const int result = pcap_next_ex(m_pHandle, &header, &data);
    if (result == 1) {
        frame.m_number = ++m_frameCount;
        frame.m_linkType = m_linkType;
        frame.m_bytes = CByteView(data, header->caplen);
        frame.m_wireLength = header->len;
        frame.m_time.m_seconds = static_cast<std::int64_t>(header->ts.tv_sec);
        frame.m_time.m_nanoseconds =
            static_cast<std::uint32_t>(header->ts.tv_usec) * (m_decimals == kNanosecondDecimals ? 1U : 1000U);
        frame.m_time.m_decimals = m_decimals;
        frame.m_time.m_bKnown = true;
        return true;
    }
    if (result != PCAP_ERROR_BREAK)
        m_error = "frame " + std::to_string(m_frameCount + 1) + ": " +
                  (m_input.Failed() ? m_input.Error() : std::string(pcap_geterr(m_pHandle)));
    pcap_close(m_pHandle);
    m_pHandle = nullptr;
    return false;
}
