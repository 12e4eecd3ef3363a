#include "CFrameFilter.h"

#include <pcap/pcap.h>

#include "capture/CaptureFrame.h"
#include "capture/PcapFormat.h"
#include "link/LinkLayer.h"

namespace {

// libpcap compiles for its DLT_ codes, which equal the file's link types but for raw IP.
int DltOf(std::int32_t linkType) { return linkType == kLinkTypeRaw ? DLT_RAW : linkType; }

// Compiles an expression for a link type; false with libpcap's error.
bool Compile(const std::string& expression, std::int32_t linkType, bpf_program& program, std::string& error)
{
    pcap_t* dead = pcap_open_dead(DltOf(linkType), static_cast<int>(kPcapMaxSnapshotLength));
    if (dead == nullptr) {
        error = "libpcap cannot make a handle for link type " + std::to_string(linkType);
        return false;
    }
    const bool compiled = pcap_compile(dead, &program, expression.c_str(), 1, PCAP_NETMASK_UNKNOWN) == 0;
    if (!compiled)
        error = pcap_geterr(dead);
    pcap_close(dead);
    return compiled;
}

} // namespace

struct CFrameFilter::CCompiled {
    std::vector<bpf_program> m_vecPrograms;
    ~CCompiled()
    {
        for (bpf_program& program : m_vecPrograms)
            pcap_freecode(&program);
    }
};

CFrameFilter::CFrameFilter(std::vector<std::string> expressions) : m_vecExpressions(std::move(expressions)) {}

CFrameFilter::~CFrameFilter() = default;

bool CFrameFilter::Check(const std::string& expression, std::string& error)
{
    bpf_program program{};
    if (!Compile(expression, kLinkTypeEthernet, program, error))
        return false;
    pcap_freecode(&program);
    return true;
}

const CFrameFilter::CCompiled& CFrameFilter::ForLinkType(std::int32_t linkType, std::string& problem)
{
    if (linkType == m_lastLinkType)
        return *m_pLast;
    std::unique_ptr<CCompiled>& compiled = m_mapCompiled[linkType];
    if (!compiled) {
        compiled = std::make_unique<CCompiled>();
        for (const std::string& expression : m_vecExpressions) {
            bpf_program program{};
            std::string error;
            if (Compile(expression, linkType, program, error)) {
                compiled->m_vecPrograms.push_back(program);
                continue;
            }
            problem = "-f ";
            problem += expression;
            problem += ": not compiled for link type " + std::to_string(linkType);
            problem += " (" + error + "): its frames do not pass it";
        }
    }
    m_lastLinkType = linkType;
    m_pLast = compiled.get();
    return *compiled;
}

bool CFrameFilter::Passes(const CCaptureFrame& frame, std::string& problem)
{
    const CCompiled& compiled = ForLinkType(frame.m_linkType, problem);
    pcap_pkthdr header{};
    header.caplen = static_cast<bpf_u_int32>(frame.m_bytes.Size());
    header.len = frame.m_wireLength;
    for (const bpf_program& program : compiled.m_vecPrograms)
        if (pcap_offline_filter(&program, &header, frame.m_bytes.m_data) != 0)
            return true;
    return false;
}
