// The forms of capture file read, told apart by their first bytes, whatever the
// file's name: pcap, pcapng, and either of them compressed with gzip.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

enum class ECaptureFormat : std::uint8_t { kPcap, kPcapng, kGzip };

struct CCaptureMagic {
    std::string_view m_bytes; // as they stand at the start of the file
    ECaptureFormat m_format;
    std::uint8_t m_decimals; // pcap: its time stamps' (6 micro-, 9 nanoseconds); others tell in their content
};

// Enough first bytes to tell every form.
constexpr std::size_t kCaptureMagicBytes = 4;

// The magic number `start` begins with; null when it begins with none.
const CCaptureMagic* FindCaptureMagic(std::string_view start);
// Whether an input beginning with `start` is a capture.
inline bool IsCaptureStart(std::string_view start) { return FindCaptureMagic(start) != nullptr; }
// Whether `start` agrees with some magic number as far as both go: while it does, and
// is shorter than kCaptureMagicBytes, further bytes may make it a capture's start.
bool MayStartCapture(std::string_view start);
