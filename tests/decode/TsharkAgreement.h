// The decoder's messages checked against what tshark reads from the same
// capture, frame by frame; shared by the library's test and qelhost's.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "DecodeTestSupport.h"

// One tshark row: field name to its occurrences.
using CTsharkRow = std::map<std::string, std::vector<std::string>>;

// tshark's fields for every frame of a capture (FCS-16 stripped from HDLC-framed PPP).
std::vector<CTsharkRow> RunTshark(const std::string& path);

// What tshark shows of every frame: its number, its time as tshark's epoch time column
// prints it (the decimals of the frame's time resolution), and its link type (LINKTYPE_*;
// kNoTsharkLinkType for one the decoder does not read).
constexpr std::int32_t kNoTsharkLinkType = -1;
struct CTsharkFrame {
    std::uint64_t m_number = 0;
    std::string m_time;
    std::int32_t m_linkType = kNoTsharkLinkType;
};
std::vector<CTsharkFrame> RunTsharkFrames(const std::string& path);

// The captures both read: the example and the test captures of every link type, GRE form and capture form.
std::vector<std::string> AgreementCaptures();

// Every frame of the capture but those in `unlike`: the messages of `run` agree with tshark's row for the
// frame, the outer layers only where tshark shows a PPP fragment, no SIP where tshark joins TCP segments, and
// the frames of a reassembled datagram as tshark lists its fragments. `frames`: how many frames the run read.
void ExpectFrameByFrameAgreement(const std::string& path, const CDecodeRun& run, std::uint64_t frames,
                                 const std::set<std::uint64_t>& unlike = {});

// The example's PPP frame split over two GRE packets, which tshark shows as fragments: joined
// into one packet tshark decodes it, and the run's message of the second half must agree.
void ExpectSplitFrameAgreement(const std::string& example, const CDecodeRun& run);
