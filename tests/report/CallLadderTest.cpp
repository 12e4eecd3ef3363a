// The ladder of a Call-ID, drawn from dialogue and message records as the report writes them.
#include <gtest/gtest.h>

#include <string>

#include "CCallLadder.h"

namespace {

CSipReport::CDialogue Dialogue(std::uint64_t number, const std::string& callId, const char* direction)
{
    CSipReport::CDialogue dialogue;
    dialogue.m_number = number;
    dialogue.m_callId = callId;
    dialogue.m_src = "10.0.0.1:5060";
    dialogue.m_dst = "10.0.0.2:5060";
    dialogue.m_direction = direction;
    return dialogue;
}

CSipReport::CMessage Message(std::int64_t microseconds, std::uint64_t frame, const char* method,
                             std::optional<std::uint32_t> status, const char* direction)
{
    CSipReport::CMessage message;
    message.m_time = microseconds;
    message.m_frame = frame;
    message.m_method = method;
    message.m_status = status;
    message.m_direction = direction;
    return message;
}

std::string Written(const CCallLadder& ladder, std::size_t width)
{
    CTextBuffer out;
    ladder.Write(out, width);
    return std::string(out.View());
}

} // namespace

// A reused Call-ID: each dialogue its own ladder, in the run's order, its messages in time order, the
// mobile end on the left whichever way the call went; another Call-ID's messages are left out.
TEST(CallLadder, EachDialogueOfTheCallIdIsOneLadderInTimeOrder)
{
    CCallLadder ladder("c@x");
    CSipReport::CDialogue terminated = Dialogue(2, "c@x", "terminated");
    terminated.m_tunnel = 7;
    const CSipReport::CDialogue other = Dialogue(3, "other@x", "originated");
    const CSipReport::CDialogue undetermined = Dialogue(5, "c@x", nullptr);
    ladder.AddMessage(terminated, Message(1'000'000, 1, "INVITE", std::nullopt, "downlink"));
    ladder.AddMessage(other, Message(1'100'000, 2, "INVITE", std::nullopt, "uplink"));
    CSipReport::CMessage answer = Message(1'250'000, 4, "INVITE", 200, "uplink");
    answer.m_taskId = 42;
    ladder.AddMessage(terminated, answer);
    ladder.AddMessage(terminated, Message(1'200'000, 3, "INVITE", 180, "uplink"));
    ladder.AddMessage(undetermined, Message(9'000'000, 9, "OPTIONS", std::nullopt, "undetermined"));
    ladder.AddDialogue(undetermined);
    ladder.AddDialogue(other);
    ladder.AddDialogue(terminated);
    EXPECT_EQ(Written(ladder, 60), "Call-ID c@x  dialogue 2  terminated  setup\n"
                                   "           mobile 10.0.0.2:5060 tunnel 7  far 10.0.0.1:5060\n"
                                   "+0.000  #1 |<---------- INVITE ------------| downlink\n"
                                   "+0.200  #3 |------------- 180 ------------>| uplink\n"
                                   "+0.250  #4 |------------- 200 ------------>| uplink  task 42\n"
                                   "\n"
                                   "Call-ID c@x  dialogue 5  undetermined  setup\n"
                                   "           mobile 10.0.0.1:5060  far 10.0.0.2:5060\n"
                                   "+0.000  #9 |............ OPTIONS .............| undetermined\n");
}

// However narrow the width, each arrow keeps room for its label; a wide one stretches to the width.
TEST(CallLadder, ArrowsFitTheirLabelsAndTheWidth)
{
    CCallLadder ladder("c@x");
    const CSipReport::CDialogue dialogue = Dialogue(1, "c@x", "originated");
    ladder.AddMessage(dialogue, Message(0, 1, "SUBSCRIBE", std::nullopt, "uplink"));
    ladder.AddDialogue(dialogue);
    const std::string narrow = Written(ladder, 10);
    EXPECT_NE(narrow.find("+0.000  #1 |-- SUBSCRIBE ->| uplink\n"), std::string::npos) << narrow;
    const std::string wide = Written(ladder, 80);
    EXPECT_EQ(wide.substr(wide.rfind('\n', wide.size() - 2) + 1).size(), 81u) << wide;
    EXPECT_TRUE(CCallLadder("none").Empty());
}
