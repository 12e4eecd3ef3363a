// The states a SIP dialogue's record is written with (sip.jsonl "state"), one row
// each; what --calls counts and what --state selects by.
#pragma once

#include <cstddef>
#include <string_view>

// X(enumerator, name as written)
#define QEL_DIALOGUE_STATES(X)                                                                                         \
    X(Setup, "setup")                                                                                                  \
    X(InCall, "in-call")                                                                                               \
    X(Completed, "completed")                                                                                          \
    X(Rejected, "rejected")                                                                                            \
    X(Cancelled, "cancelled")                                                                                          \
    X(Unanswered, "unanswered")                                                                                        \
    X(UnknownStart, "unknown-start")

enum class EWrittenState : std::size_t {
#define QEL_DIALOGUE_STATE_ENUM(name, text) k##name,
    QEL_DIALOGUE_STATES(QEL_DIALOGUE_STATE_ENUM)
#undef QEL_DIALOGUE_STATE_ENUM
        kCount
};

constexpr std::size_t kWrittenStateCount = static_cast<std::size_t>(EWrittenState::kCount);

constexpr const char* kWrittenStateNames[kWrittenStateCount] = {
#define QEL_DIALOGUE_STATE_NAME(name, text) text,
    QEL_DIALOGUE_STATES(QEL_DIALOGUE_STATE_NAME)
#undef QEL_DIALOGUE_STATE_NAME
};

constexpr const char* WrittenStateName(EWrittenState state)
{
    return kWrittenStateNames[static_cast<std::size_t>(state)];
}

// Whether `text` is one of the names; `state` is then its row.
inline bool FindWrittenState(std::string_view text, EWrittenState& state)
{
    for (std::size_t row = 0; row < kWrittenStateCount; ++row) {
        if (text == kWrittenStateNames[row]) {
            state = static_cast<EWrittenState>(row);
            return true;
        }
    }
    return false;
}
