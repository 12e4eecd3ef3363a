#include "capture/CCaptureSource.h"

#include <cstdio>

#include <pcap/pcap.h>

#include "link/LinkLayer.h"

namespace {

constexpr const char* kStandardInput = "-";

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

CCaptureSource::~CCaptureSource() { Close(); }

void CCaptureSource::Close()
{
    if (m_pHandle != nullptr)
        pcap_close(m_pHandle);
    m_pHandle = nullptr;
}

void CCaptureSource::Begin(const std::string& name)
{
    Close();
    m_name = name;
    m_error.clear();
    m_frameCount = 0;
}

bool CCaptureSource::Opened(pcap* handle, const std::string& reason)
{
    m_pHandle = handle;
    if (m_pHandle == nullptr) {
        // Some of libpcap's messages name the file themselves.
        m_error = reason.rfind(m_name + ":", 0) == 0 ? reason : m_name + ": " + reason;
        return false;
    }
    m_linkType = ToLinkType(pcap_datalink(m_pHandle));
    return true;
}

bool CCaptureSource::Open(const std::string& path)
{
    Begin(path == kStandardInput ? "standard input" : path);
    char message[PCAP_ERRBUF_SIZE] = "";
    return Opened(path == kStandardInput ? pcap_fopen_offline(stdin, message)
                                         : pcap_open_offline(path.c_str(), message),
                  message);
}

bool CCaptureSource::Open(std::FILE* stream, const std::string& name)
{
    Begin(name);
    char message[PCAP_ERRBUF_SIZE] = "";
    pcap* handle = pcap_fopen_offline(stream, message);
    if (handle == nullptr)
        std::fclose(stream); // libpcap keeps a stream only once it has opened it
    return Opened(handle, message);
}

bool CCaptureSource::Next(CCaptureFrame& frame)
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
        return true;
    }
    if (result != PCAP_ERROR_BREAK)
        m_error = m_name + ": frame " + std::to_string(m_frameCount + 1) + ": " + pcap_geterr(m_pHandle);
    Close();
    return false;
}
