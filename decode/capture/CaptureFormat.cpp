#include "capture/CaptureFormat.h"

namespace {

// pcap in both byte orders (micro-, nanosecond and the modified microsecond form),
// pcapng's section header block type, gzip (RFC 1952: ID1, ID2, CM deflate).
constexpr CCaptureMagic kCaptureMagics[] = {
    {{"\xD4\xC3\xB2\xA1", 4}, ECaptureFormat::kPcap, 6},   {{"\xA1\xB2\xC3\xD4", 4}, ECaptureFormat::kPcap, 6},
    {{"\x4D\x3C\xB2\xA1", 4}, ECaptureFormat::kPcap, 9},   {{"\xA1\xB2\x3C\x4D", 4}, ECaptureFormat::kPcap, 9},
    {{"\x34\xCD\xB2\xA1", 4}, ECaptureFormat::kPcap, 6},   {{"\xA1\xB2\xCD\x34", 4}, ECaptureFormat::kPcap, 6},
    {{"\x0A\x0D\x0D\x0A", 4}, ECaptureFormat::kPcapng, 0}, {{"\x1F\x8B\x08", 3}, ECaptureFormat::kGzip, 0},
};

} // namespace

const CCaptureMagic* FindCaptureMagic(std::string_view start)
{
    for (const CCaptureMagic& magic : kCaptureMagics)
        if (start.substr(0, magic.m_bytes.size()) == magic.m_bytes)
            return &magic;
    return nullptr;
}

bool MayStartCapture(std::string_view start)
{
    for (const CCaptureMagic& magic : kCaptureMagics) {
        const std::size_t common = start.size() < magic.m_bytes.size() ? start.size() : magic.m_bytes.size();
        if (start.substr(0, common) == magic.m_bytes.substr(0, common))
            return true;
    }
    return false;
}
