#include "CCallLadder.h"

#include <algorithm>
#include <string_view>

#include "JsonText.h"

namespace {

constexpr std::int64_t kMicrosecondsPerMillisecond = 1000;
constexpr std::uint8_t kSecondDecimals = 3;
constexpr const char* kNone = "-";

void Line(CTextBuffer& out, const std::string& text)
{
    // Trailing spaces would only make the golden files fragile.
    std::size_t end = text.find_last_not_of(' ');
    out.Append(std::string_view(text).substr(0, end == std::string::npos ? 0 : end + 1));
    out.Push('\n');
}

std::string Endpoint(const std::optional<std::string>& address) { return address.value_or("?"); }

// "+s.mmm" since the ladder's first message.
std::string SinceFirst(const TReportTime& time, const TReportTime& first)
{
    if (!time || !first)
        return "?";
    CTextBuffer text(32);
    text.Push('+');
    AppendJsonDecimal(text, (*time - *first) / kMicrosecondsPerMillisecond, kSecondDecimals);
    return std::string(text.View());
}

// The arrow of `length` columns (room for the label, a space and two columns either side) with `label` in its middle,
// its head towards the far side or the mobile side.
std::string Arrow(const std::string& label, const char* direction, std::size_t length)
{
    const bool up = std::string_view(direction) == "uplink";
    const bool down = std::string_view(direction) == "downlink";
    std::string arrow(length, up || down ? '-' : '.');
    if (up)
        arrow.back() = '>';
    if (down)
        arrow.front() = '<';
    const std::string text = ' ' + label + ' ';
    arrow.replace((length - text.size()) / 2, text.size(), text);
    return arrow;
}

} // namespace

void CCallLadder::AddMessage(const CSipReport::CDialogue& dialogue, const CSipReport::CMessage& message)
{
    if (dialogue.m_callId != m_strCallId)
        return;
    CStep step;
    step.m_time = message.m_time;
    step.m_frame = message.m_frame;
    // A response also carries its request's method (from its CSeq): the code is what tells it apart.
    step.m_label = message.m_status            ? std::to_string(*message.m_status)
                   : !message.m_method.empty() ? std::string(message.m_method)
                                               : std::string("?");
    step.m_direction = message.m_direction;
    if (message.m_taskId)
        step.m_task = "task " + std::to_string(*message.m_taskId);
    m_mapLadders[dialogue.m_number].m_vecSteps.push_back(std::move(step));
}

void CCallLadder::AddDialogue(const CSipReport::CDialogue& dialogue)
{
    const auto found = m_mapLadders.find(dialogue.m_number);
    if (found == m_mapLadders.end())
        return;
    CLadder& ladder = found->second;
    // The first request's direction says which end is the mobile: uplink requests leave it.
    const bool terminated = dialogue.m_direction != nullptr && std::string_view(dialogue.m_direction) == "terminated";
    const std::optional<std::string>& mobile = terminated ? dialogue.m_dst : dialogue.m_src;
    const std::optional<std::string>& far = terminated ? dialogue.m_src : dialogue.m_dst;
    ladder.m_mobile = "mobile " + Endpoint(mobile);
    if (dialogue.m_tunnel)
        ladder.m_mobile += " tunnel " + std::to_string(*dialogue.m_tunnel);
    ladder.m_far = "far " + Endpoint(far);
    ladder.m_heading = "Call-ID " + dialogue.m_callId + "  dialogue " + std::to_string(dialogue.m_number) + "  " +
                       (dialogue.m_direction != nullptr ? dialogue.m_direction : "undetermined") + "  " +
                       DialogueStateName(dialogue);
}

void CCallLadder::Write(CTextBuffer& out, std::size_t width) const
{
    bool first = true;
    for (const auto& [number, ladder] : m_mapLadders) {
        if (!first)
            out.Push('\n');
        first = false;
        WriteLadder(out, ladder, width);
    }
}

void CCallLadder::WriteLadder(CTextBuffer& out, const CLadder& ladder, std::size_t width) const
{
    std::vector<CStep> steps = ladder.m_vecSteps;
    std::stable_sort(steps.begin(), steps.end(), [](const CStep& a, const CStep& b) {
        return a.m_time && b.m_time ? *a.m_time < *b.m_time : a.m_frame < b.m_frame;
    });
    const TReportTime start = steps.empty() ? TReportTime() : steps.front().m_time;
    // Left of the ladder: time and frame; right of it: direction and task ID.
    std::vector<std::string> lefts, rights;
    std::size_t left = 0, right = 0, label = 0;
    for (const CStep& step : steps) {
        label = std::max(label, step.m_label.size());
        lefts.push_back(SinceFirst(step.m_time, start) + "  #" + std::to_string(step.m_frame));
        rights.push_back(std::string(step.m_direction != nullptr ? step.m_direction : kNone) +
                         (step.m_task.empty() ? "" : "  " + step.m_task));
        left = std::max(left, lefts.back().size());
        right = std::max(right, rights.back().size());
    }
    // Two lifelines and a space either side of them.
    const std::size_t fixed = left + right + 4;
    // Every label fits its arrow with a space and two columns either side, whatever the width.
    const std::size_t arrow = std::max({kMinArrow, label + 6, width > fixed ? width - fixed : 0});
    Line(out, ladder.m_heading);
    std::string heads(left + 1, ' ');
    heads += ladder.m_mobile;
    const std::size_t farEnd = left + 1 + arrow + 2;
    if (heads.size() + 2 + ladder.m_far.size() <= farEnd)
        heads += std::string(farEnd - heads.size() - ladder.m_far.size(), ' ');
    else
        heads += "  ";
    heads += ladder.m_far;
    Line(out, heads);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        std::string line = lefts[i];
        line.resize(left, ' ');
        line += " |" + Arrow(steps[i].m_label, steps[i].m_direction, arrow) + "| " + rights[i];
        Line(out, line);
    }
}
