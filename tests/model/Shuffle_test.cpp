/*
 * Checks that DrawInRandomOrder hands over each name once and favours no order. Drawn gathers what
 * the callback receives into a list, and the first two tests count orders and positions over
 * thousands of such lists. The generators have fixed seeds and run on from draw to draw, so a
 * result can be repeated. The last test covers an empty list and a callback that throws.
 */
#include "model/Shuffle.h"

#include <algorithm>
#include <map>
#include <stdexcept>

#include <gtest/gtest.h>

namespace {

using Names = std::vector<std::string>;

Names Drawn(const Names &From, std::mt19937_64 &Random)
{
    Names out;
    DrawInRandomOrder(From, Random, [&](const std::string &Name) { out.push_back(Name); });
    return out;
}

TEST(DrawInRandomOrder, EveryOrderIsAsLikelyAndEveryNameComesOnce)
{
    const Names names{"a", "b", "c"};
    std::mt19937_64 random(20240305);
    std::map<Names, int> seen;
    const int draws = 6000;
    for (int i = 0; i < draws; ++i) {
        Names order = Drawn(names, random);
        ++seen[order];
        // Sorted only after the order was counted; equal to names, it proves that nothing is lost
        // or doubled.
        std::sort(order.begin(), order.end());
        ASSERT_EQ(order, names);
    }
    // 1,000 of each of the six orders expected; the standard deviation is about 29.
    ASSERT_EQ(seen.size(), 6u);
    // 150 is about five standard deviations, so an even shuffle practically always passes.
    for (const auto &[order, times] : seen)
        EXPECT_NEAR(times, draws / 6, 150) << order[0] << order[1] << order[2];
}

TEST(DrawInRandomOrder, EachPositionTakesEveryNameAlike)
{
    Names names;
    for (int i = 0; i < 10; ++i)
        names.push_back(std::to_string(i));
    std::mt19937_64 random(7);
    int firstIsZero = 0, lastIsZero = 0;
    const int draws = 10000;
    for (int i = 0; i < draws; ++i) {
        const Names order = Drawn(names, random);
        firstIsZero += order.front() == "0";
        lastIsZero += order.back() == "0";
    }
    // 1,000 expected of each; the standard deviation is 30.
    EXPECT_NEAR(firstIsZero, 1000, 150);
    EXPECT_NEAR(lastIsZero, 1000, 150);
}

TEST(DrawInRandomOrder, NothingToDrawAndAnErrorThatStopsTheDrawing)
{
    std::mt19937_64 random(1);
    EXPECT_TRUE(Drawn({}, random).empty());
    int calls = 0;
    EXPECT_THROW(DrawInRandomOrder({"a", "b", "c"}, random,
                                   [&](const std::string &) {
                                       if (++calls == 2)
                                           throw std::runtime_error("cancelled");
                                   }),
                 std::runtime_error);
    // The exception leaves at the second name, and the third is never handed over.
    EXPECT_EQ(calls, 2);
}

}  // namespace
