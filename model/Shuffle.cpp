#include "model/Shuffle.h"

#include <utility>

void DrawInRandomOrder(std::vector<std::string> Names, std::mt19937_64 &Random,
                       const std::function<void(const std::string &)> &Take)
{
    while (!Names.empty()) {
        std::uniform_int_distribution<std::size_t> pick(0, Names.size() - 1);
        const std::size_t k = pick(Random);
        Take(Names[k]);
        // Which name fills the gap does not matter: every remaining one is as likely to
        // be drawn next.
        std::swap(Names[k], Names.back());
        Names.pop_back();
    }
}
