#include "model/PlayOrder.h"

#include <climits>
#include <set>

#include <gtest/gtest.h>

namespace {

TEST(NextPlayIndex, InOrderTheNextEntryAndAfterTheLastTheFirst)
{
    struct Row {
        int Last, Count, Next;
    };
    const Row rows[] = {
        {0, 3, 1},       {1, 3, 2}, {2, 3, 0},  // wraps
        {0, 1, 0},                              // one entry plays again
        {7, 3, 2},                              // a row left from a longer list: (7 + 1) mod 3
        {-1, 3, 0},                             // nothing played yet
        {-5, 3, 2},                             // a negative stored value still lands inside the list
        {INT_MAX, 3, 2},                        // no overflow: (2^31) mod 3
    };
    std::mt19937 generator(1);
    for (const Row &r : rows)
        EXPECT_EQ(NextPlayIndex(r.Last, r.Count, false, generator), r.Next) << r.Last << " of " << r.Count;
}

TEST(NextPlayIndex, RandomNeverRepeatsTheEntryJustPlayedAndReachesEveryOther)
{
    std::mt19937 generator(20260105);
    int last = 0;
    std::set<int> seen;
    for (int i = 0; i < 300; ++i) {
        const int k = NextPlayIndex(last, 4, true, generator);
        ASSERT_NE(k, last);
        ASSERT_GE(k, 0);
        ASSERT_LT(k, 4);
        seen.insert(k);
        last = k;
    }
    EXPECT_EQ(seen.size(), 4u);
    // Of two entries the other one, every time.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(NextPlayIndex(0, 2, true, generator), 1);
    // A single entry plays again; a Last beyond the list does not hold the draw.
    EXPECT_EQ(NextPlayIndex(0, 1, true, generator), 0);
    const int k = NextPlayIndex(9, 3, true, generator);
    EXPECT_TRUE(k >= 0 && k < 3) << k;
}

}  // namespace
