// The neighbour listener's state. Each container exists once per loaded module
// and is shared by the prototype and every clone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

// A unique list holds at most this many distinct PNs.
constexpr std::size_t kMaxUniquePns = 20;

// Distinct PNs in list order, front to back.
extern std::deque<std::uint16_t> cdmaUniquePns;
extern std::deque<std::uint16_t> evdoUniquePns;

// While one message is handled: its PNs that were already listed when it
// arrived, and those it placed by replacement. Values may repeat.
extern std::vector<std::uint16_t> cdmaPinnedPns;
extern std::vector<std::uint16_t> evdoPinnedPns;
