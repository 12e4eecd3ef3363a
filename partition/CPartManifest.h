// partition.json: what a run given --partition K/N writes beside its report's
// files, so that the merge can tell the parts of one run (the same inputs, the
// same N, each K once) and give the merged report the run's counts: messages
// handled, frames read, the decoder's counts, the report's caps.
//
//     {"part": 2, "parts": 8, "inputs": ["calls.pcap"], "input_bytes": [123456], "arguments": [], "one_analysis": 0,
//      "format": "jsonl", "messages": 1200, "messages_left": 0, "frames": 9000, "frames_left": 7800,
//      "decoder": {"ppp-frame-held": 12}, "tunnels": 40, "dialogues": 150, "tasks": 20, ...}
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "IReportSink.h"
#include "PartitionKey.h"
#include "ReportSettings.h"

constexpr const char* kPartManifestName = "partition.json";

struct CPartManifest {
    CPartition m_partition;
    std::vector<std::string> m_vecInputs;
    std::vector<std::int64_t> m_vecInputBytes; // each input's size, -1 when not a regular file
    // The options that shaped the analysis, each one word (--option=VALUE), as the page repeats them.
    std::vector<std::string> m_vecArguments;
    bool m_bOneAnalysis = false;
    std::string m_strFormat;          // the report files' extension: jsonl or csv
    std::uint64_t m_messages = 0;     // handled by this part
    std::uint64_t m_messagesLeft = 0; // a recording's messages left to other parts
    std::uint64_t m_frames = 0;       // every frame of the captures, the skipped ones too
    std::uint64_t m_framesLeft = 0;   // frames left to other parts
    TTextCounts m_mapDecoder;         // the decoder's counts by outcome name
    CReportCounts m_report;
};

// The sizes of the inputs, as the manifest keeps them.
std::vector<std::int64_t> InputBytes(const std::vector<std::string>& inputs);

// Writes FOLDER/partition.json; false with `error` naming the file.
bool WritePartManifest(const std::string& folder, const CPartManifest& manifest, std::string& error);
// Reads FOLDER/partition.json; false with `error` naming the file and what is wrong, and `unread`
// set when the file could not be opened or read (rather than being malformed).
bool ReadPartManifest(const std::string& folder, CPartManifest& manifest, std::string& error, bool& unread);
