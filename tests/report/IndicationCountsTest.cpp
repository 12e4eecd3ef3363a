// Counts by indication, kept in ascending order, the first few in place: what the
// report's counts by direction are made of.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "IReportSink.h"

namespace {

using TCounts = std::vector<std::pair<std::int64_t, std::uint64_t>>;

TCounts Of(const TIndicationCounts& counts) { return TCounts(counts.begin(), counts.end()); }

TCounts Added(const std::vector<std::int64_t>& indications)
{
    TIndicationCounts counts;
    for (const std::int64_t indication : indications)
        AddIndicationCount(counts, indication, static_cast<std::uint64_t>(indication + 10));
    return Of(counts);
}

TEST(IndicationCounts, KeptInOrderInPlaceAndBeyond)
{
    // In place (two), then in a block of their own; added at the front, the back and between.
    EXPECT_EQ(Added({9}), (TCounts{{9, 19}}));
    EXPECT_EQ(Added({9, 7}), (TCounts{{7, 17}, {9, 19}}));
    EXPECT_EQ(Added({9, 7, 8, -1, 20, 8}), (TCounts{{-1, 9}, {7, 17}, {8, 36}, {9, 19}, {20, 30}}));
    EXPECT_EQ(Added({1, 2, 3, 4, 5, 6, 7, 8, 9}).size(), 9U);
}

TEST(IndicationCounts, CopiedAndMovedInPlaceOrNot)
{
    for (const std::size_t size : {std::size_t{0}, std::size_t{2}, std::size_t{5}}) {
        SCOPED_TRACE(size);
        TIndicationCounts counts;
        for (std::size_t i = 0; i < size; ++i)
            AddIndicationCount(counts, static_cast<std::int64_t>(i), i + 1);
        const TCounts expected = Of(counts);
        TIndicationCounts copy(counts);
        EXPECT_EQ(Of(copy), expected);
        AddIndicationCount(copy, 100, 1);
        EXPECT_EQ(Of(counts), expected) << "a copy is its own";
        TIndicationCounts moved(std::move(copy));
        EXPECT_EQ(Of(moved).size(), size + 1);
        // Assigned over one in a block of its own, and over one in place.
        TIndicationCounts large;
        for (std::int64_t i = 0; i < 6; ++i)
            AddIndicationCount(large, -i, 1);
        TIndicationCounts small;
        AddIndicationCount(small, 50, 1);
        large = counts;
        small = std::move(moved);
        EXPECT_EQ(Of(large), expected);
        EXPECT_EQ(Of(small).size(), size + 1);
        EXPECT_EQ(Of(small).back(), (std::pair<std::int64_t, std::uint64_t>{100, 1}));
        // Cleared, its room kept, it counts afresh.
        small.clear();
        AddIndicationCount(small, 3, 4);
        EXPECT_EQ(Of(small), (TCounts{{3, 4}}));
    }
}

} // namespace
