// qelhost --ladder: the SIP messages of the dialogues with one Call-ID, drawn as
// a ladder between the mobile side (with its tunnel) and the far side, one arrow
// per message in time order. Made from the message and dialogue records as the
// report writes them; only the chosen Call-ID's messages are kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "CSipReport.h"
#include "CTextBuffer.h"

class CCallLadder {
public:
    // The narrowest arrow drawn, however narrow the width asked for (longer labels widen it).
    static constexpr std::size_t kMinArrow = 12;

    explicit CCallLadder(std::string callId) : m_strCallId(std::move(callId)) {}

    void AddMessage(const CSipReport::CDialogue& dialogue, const CSipReport::CMessage& message);
    void AddDialogue(const CSipReport::CDialogue& dialogue);
    bool Empty() const { return m_mapLadders.empty(); }
    // One ladder per dialogue, in order of their first messages, `width` columns wide where it fits.
    void Write(CTextBuffer& out, std::size_t width) const;

private:
    struct CStep {
        TReportTime m_time;
        std::uint64_t m_frame = 0;
        std::string m_label; // method or status code
        const char* m_direction = nullptr;
        std::string m_task; // empty when the message wrote no task ID
    };
    struct CLadder {
        std::string m_mobile, m_far; // the endpoints' headings
        std::string m_heading;
        std::vector<CStep> m_vecSteps;
    };

    void WriteLadder(CTextBuffer& out, const CLadder& ladder, std::size_t width) const;

    std::string m_strCallId;
    std::map<std::uint64_t, CLadder> m_mapLadders; // by the dialogue's number in the run
};
