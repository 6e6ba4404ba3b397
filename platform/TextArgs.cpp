#include "platform/TextArgs.h"

std::string FormatArgs(std::string_view Format, std::initializer_list<std::string> Args)
{
    std::string out;
    out.reserve(Format.size());
    for (std::size_t i = 0; i < Format.size(); ++i) {
        const char next = i + 1 < Format.size() ? Format[i + 1] : '\0';
        if (Format[i] == '%' && next >= '1' && next <= '9' && static_cast<std::size_t>(next - '1') < Args.size()) {
            out += *(Args.begin() + (next - '1'));
            ++i;
        } else {
            out += Format[i];
        }
    }
    return out;
}
