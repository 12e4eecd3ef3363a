// The -f read filters: tcpdump's language, compiled by libpcap for each link type
// at its first frame and run on a frame's captured bytes as libpcap's read filter does.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct CCaptureFrame;
struct bpf_program;

class CFrameFilter {
public:
    explicit CFrameFilter(std::vector<std::string> expressions);
    ~CFrameFilter();
    CFrameFilter(const CFrameFilter&) = delete;
    CFrameFilter& operator=(const CFrameFilter&) = delete;

    // Whether the expression compiles for Ethernet, else libpcap's error in `error`.
    static bool Check(const std::string& expression, std::string& error);
    // Whether the frame passes one of the expressions. An expression that does not compile
    // for the frame's link type passes none of its frames; `problem` says so at the first.
    bool Passes(const CCaptureFrame& frame, std::string& problem);

private:
    struct CCompiled;
    const CCompiled& ForLinkType(std::int32_t linkType, std::string& problem);

    std::vector<std::string> m_vecExpressions;
    std::map<std::int32_t, std::unique_ptr<CCompiled>> m_mapCompiled;
    std::int32_t m_lastLinkType = -1;
    const CCompiled* m_pLast = nullptr;
};
