// Times as seconds since the epoch in JSON number text ("1700000000.123456"), as
// recordings give them; kept as text so that nanoseconds survive: a double holds
// only about 16 significant digits.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// Whether `text` is such a time: an optional minus, whole seconds without leading
// zeros, then optionally a point and 1 to 9 decimals.
bool IsEpochTimeText(std::string_view text);

// Such a time in whole microseconds since the epoch (finer digits cut off, towards
// the past, as the capture reader does); nullopt for an empty or malformed text, or
// one beyond what 64 bits of microseconds hold.
std::optional<std::int64_t> EpochMicroseconds(std::string_view text);
