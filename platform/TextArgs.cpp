#include "platform/TextArgs.h"

namespace {

std::string Format(std::string_view Text, const std::string *Args, std::size_t Count)
{
    std::string out;
    out.reserve(Text.size());
    for (std::size_t i = 0; i < Text.size(); ++i) {
        const char next = i + 1 < Text.size() ? Text[i + 1] : '\0';
        if (Text[i] == '%' && next >= '1' && next <= '9' && static_cast<std::size_t>(next - '1') < Count) {
            out += Args[next - '1'];
            ++i;
        } else {
            out += Text[i];
        }
    }
    return out;
}

}  // namespace

std::string FormatArgs(std::string_view Format, std::initializer_list<std::string> Args)
{
    // The parameter Format hides the function of that name, hence the "::".
    return ::Format(Format, Args.begin(), Args.size());
}

std::string FormatArgs(std::string_view Format, const std::vector<std::string> &Args)
{
    return ::Format(Format, Args.data(), Args.size());
}

std::string JoinNames(const std::vector<std::string> &Names)
{
    std::string out;
    for (const std::string &n : Names) {
        if (!out.empty())
            out += ", ";
        out += n;
    }
    return out;
}
