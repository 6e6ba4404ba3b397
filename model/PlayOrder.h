#pragma once

#include <random>

// The entry that continuous play starts after Last in a list of Count entries (Count > 0):
// the next one, after the last the first; with Random any entry but Last when there is
// another, drawn from Generator. A Last left from a longer list counts from its remainder.
int NextPlayIndex(int Last, int Count, bool Random, std::mt19937 &Generator);
