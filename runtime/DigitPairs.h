// "00" "01" ... "99": the digits of every number below a hundred, for printing
// numbers two digits a step (output lines, capture times).
#pragma once

#include <array>
#include <cstddef>

inline constexpr std::array<char, 200> kDigitPairs = [] {
    std::array<char, 200> pairs{};
    for (std::size_t i = 0; i < 100; ++i) {
        pairs[2 * i] = static_cast<char>('0' + i / 10);
        pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();
