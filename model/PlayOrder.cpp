/*
 * Chooses the next index by wrapping step or random draw.
 */
#include "model/PlayOrder.h"

int NextPlayIndex(int Last, int Count, bool Random, std::mt19937 &Generator)
{
    if (!Random)
        return static_cast<int>(((static_cast<long long>(Last) + 1) % Count + Count) % Count);
    // With Last 0 the redraw below would never end.
    if (Count == 1)
        return 0;
    std::uniform_int_distribution<int> pick(0, Count - 1);
    int k = pick(Generator);
    while (k == Last)
        k = pick(Generator);
    return k;
}
