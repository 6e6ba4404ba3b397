#pragma once

#include <functional>
#include <random>
#include <string>
#include <vector>

// Hands Names to Take one at a time in a random order: each call gets one of the names
// not taken yet, every one of them as likely as the others. An exception from Take ends
// the drawing.
void DrawInRandomOrder(std::vector<std::string> Names, std::mt19937_64 &Random,
                       const std::function<void(const std::string &)> &Take);
