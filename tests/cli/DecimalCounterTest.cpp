#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "run/CDecimalCounter.h"

// Each sequence is asked of one counter in turn: steps of one that carry through every digit,
// repeats, jumps both ways and the ends of the 32-bit and 64-bit ranges; each text must be the
// number's decimal digits.
TEST(DecimalCounter, EveryTextIsTheNumbersDigits)
{
    const std::vector<std::vector<std::uint64_t>> sequences = {
        {0, 1, 2, 9, 10, 11, 99, 100, 101, 100, 999, 1000},
        {1, 1, 2, 2, 3},
        {999999, 1000000, 1000001, 5, 6},
        {4294967295u, 4294967296u, 4294967297u},
        {9999999999999999999u, 10000000000000000000u, 10000000000000000001u},
        {UINT64_MAX - 1, UINT64_MAX, 0, 1},
        {UINT64_MAX, 0},
        {99999998, 99999999, 100000000, 100000001, 100000009, 100000010},
    };
    for (const std::vector<std::uint64_t>& sequence : sequences) {
        CDecimalCounter counter;
        for (const std::uint64_t value : sequence)
            EXPECT_EQ(std::string(counter.Text(value)), std::to_string(value)) << "after " << sequence.front();
    }
}

// A long run of steps of one, through every last digit and the carries out of it, as a run of
// messages or frames counts.
TEST(DecimalCounter, CountsUpByOneAsTheDigitsOfEachNumber)
{
    CDecimalCounter counter;
    for (std::uint64_t value = 0; value <= 123456; ++value)
        ASSERT_EQ(std::string(counter.Text(value)), std::to_string(value));
}
