// The kinds of selection, one row each: the option that gives a value, the value's
// name in --help, and what a message must have. Values of one kind are alternatives;
// every kind given must be met.
#pragma once

#include <cstddef>

// X(enumerator, option, value name, help)
#define QEL_SELECTION_KINDS(X)                                                                                         \
    X(Call, "--call", "CALL-ID", "Select the SIP messages with this Call-ID")                                          \
    X(Session, "--session", "ID",                                                                                      \
      "Select the messages the session tracker gives this SIP session ID (decimal, as it prints it)")                  \
    X(Task, "--task", "ID", "Select the messages that start the push-to-talk task with this ID (decimal)")             \
    X(Tunnel, "--tunnel", "KEY",                                                                                       \
      "Select A11 registrations with session key KEY and GRE packets with key KEY (decimal or 0x hex)")                \
    X(Pcf, "--pcf", "ADDR",                                                                                            \
      "Select A11 registrations and tunnel traffic whose PCF end is ADDR (tunnel traffic by the tracker's direction)") \
    X(Pdsn, "--pdsn", "ADDR", "Select A11 registrations and tunnel traffic whose PDSN end is ADDR (as --pcf)")         \
    X(From, "--from", "TIME",                                                                                          \
      "Select the messages at TIME or later: seconds as \"ts\" prints them, or ISO 8601 (2023-11-14T22:13:20.5Z; "     \
      "UTC without an offset)")                                                                                        \
    X(Until, "--until", "TIME", "Select the messages at TIME or earlier (as --from)")                                  \
    X(State, "--state", "STATE",                                                                                       \
      "Select the SIP messages of the dialogues whose state in the session report is STATE (reads the inputs twice: "  \
      "files only)")                                                                                                   \
    X(Filter, "-f", "FILTER",                                                                                          \
      "Select the messages with a frame that passes the read filter FILTER (tcpdump's language, compiled by libpcap "  \
      "for the frame's link type)")

enum class ESelectionKind : std::size_t {
#define QEL_SELECTION_KIND_ENUM(name, option, value, help) k##name,
    QEL_SELECTION_KINDS(QEL_SELECTION_KIND_ENUM)
#undef QEL_SELECTION_KIND_ENUM
        kCount
};

constexpr std::size_t kSelectionKindCount = static_cast<std::size_t>(ESelectionKind::kCount);

struct CSelectionOption {
    const char* m_option;
    const char* m_valueName;
    const char* m_help;
};

constexpr CSelectionOption kSelectionOptions[kSelectionKindCount] = {
#define QEL_SELECTION_KIND_ROW(name, option, value, help) {option, value, help},
    QEL_SELECTION_KINDS(QEL_SELECTION_KIND_ROW)
#undef QEL_SELECTION_KIND_ROW
};
