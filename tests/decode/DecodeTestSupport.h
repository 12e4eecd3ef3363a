// Shared helpers of the decoder tests: byte tables, decoded messages as plain
// values, whole-capture runs and tshark runs.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ByteView.h"
#include "CDataState.h"
#include "CFrameDecoder.h"

using Bytes = std::vector<std::uint8_t>;

// "45 00 0a" (blanks ignored) as bytes.
Bytes Hex(const std::string& text);
// Text characters as bytes.
Bytes Ascii(const std::string& text);
Bytes Concat(std::initializer_list<Bytes> parts);
inline CByteView View(const Bytes& bytes) { return CByteView(bytes.data(), bytes.size()); }

std::string DataFile(const std::string& name); // tests/decode/data/<name>
// A capture's file name as a test name.
std::string CaptureTestName(const std::string& path);
std::string ExampleFile(const std::string& name); // examples/<name>
std::string
CapturesFile(const std::string& name); // tests/captures/<name>: sipp calls taken with tcpdump, and tunnels made of them

// One attribute value as the test compares it.
struct CTestValue {
    std::uint32_t m_typeCode = 0;
    std::int64_t m_number = 0; // numeric kinds, widened by their own signedness
    std::string m_text;        // text kind
};

// A decoded message: attribute name to value.
struct CTestMessage {
    std::uint64_t m_frame = 0;
    std::vector<std::uint64_t> m_sourceFrames; // the frames it came from, when known
    std::map<std::string, CTestValue> m_values;

    bool Has(const std::string& name) const { return m_values.count(name) != 0; }
    std::optional<std::int64_t> Number(const std::string& name) const;
    std::optional<std::string> Text(const std::string& name) const;
    std::string Describe() const;
};

CTestMessage Snapshot(std::uint64_t frame, const CDataState& state);

struct CDecodeRun {
    std::vector<CTestMessage> m_messages;
    CDecodeCounters m_counters;
    bool m_failed = false;
    std::string m_error;

    std::vector<const CTestMessage*> OfFrame(std::uint64_t frame) const;
};

// Reads a whole capture through the decoder (Finish included).
CDecodeRun DecodeCapture(const std::string& path, const CDecoderOptions& options = CDecoderOptions());

// The captured bytes of every frame of a capture.
std::vector<Bytes> ReadFrames(const std::string& path);
