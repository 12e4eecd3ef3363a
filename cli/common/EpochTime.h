// Times as seconds since the epoch in JSON number text ("1700000000.123456"), as
// recordings give them; kept as text so that nanoseconds survive: a double holds
// only about 16 significant digits.
#pragma once

#include <string_view>

// Whether `text` is such a time: an optional minus, whole seconds without leading
// zeros, then optionally a point and 1 to 9 decimals.
bool IsEpochTimeText(std::string_view text);
