/*
 * Works out number and time conventions from the environment's locale and groups digits with them.
 * FormatSettingsFromLocale starts from the C values and overwrites only what a loaded locale
 * supplies, numbers and time separately, so one may fail without the other. LoadFormatSettings
 * stores the result in the global that the one-argument FormatGrouped reads; until then that
 * global holds the C defaults.
 */
#include "platform/Locale.h"

#include <cstdlib>
#include <langinfo.h>
#include <locale.h>

TFormatSettings FormatSettings;

TFormatSettings CFormatSettings()
{
    return TFormatSettings{",", ".", ":", "hh:nn:ss"};
}

namespace {

// The locale name the environment gives one category, as setlocale(cat, "") reads it.
std::string LocaleName(const char *categoryVar)
{
    // The first variable that is set and not empty wins, so LC_ALL overrides the category and LANG
    // comes last.
    for (const char *var : {"LC_ALL", categoryVar, "LANG"}) {
        const char *v = std::getenv(var);
        if (v && *v)
            return v;
    }
    return "C";
}

bool IsCLocale(const std::string &name)
{
    // The prefix test also takes in names such as "C.UTF-8".
    return name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0;
}

// A strftime time format in the program's letters: "%H:%M:%S" gives "hh:nn:ss".
std::string TimeFormatLetters(const std::string &fmt, const std::string &ampmFmt, int depth = 0)
{
    std::string out;
    for (std::size_t i = 0; i < fmt.size(); ++i) {
        // A "%" that ends the format has no letter after it and is copied as it is.
        if (fmt[i] != '%' || i + 1 == fmt.size()) {
            out += fmt[i];
            continue;
        }
        char c = fmt[++i];
        // Flags and widths of the GNU extensions ("%-H", "%OH") carry no meaning here.
        while ((c == '-' || c == '_' || c == '0' || c == 'O' || c == 'E') && i + 1 < fmt.size())
            c = fmt[++i];
        switch (c) {
        case 'H':
        case 'k':
        case 'I':
        case 'l': out += "hh"; break;
        case 'M': out += "nn"; break;
        case 'S': out += "ss"; break;
        case 'p':
        case 'P': out += "ampm"; break;
        case 'T': out += "hh:nn:ss"; break;
        case 'R': out += "hh:nn"; break;
        case 'r':
            // %r expands the locale's own 12-hour format: "%I:%M:%S %p" gives "hh:nn:ss ampm". At
            // depth 1 a further %r takes the fixed text, so a format that names itself cannot
            // recurse without end.
            if (depth == 0 && !ampmFmt.empty())
                out += TimeFormatLetters(ampmFmt, {}, 1);
            else
                out += "hh:nn:ss ampm";
            break;
        case '%': out += '%'; break;
        default: break;
        }
    }
    return out;
}

}  // namespace

TFormatSettings FormatSettingsFromLocale()
{
    TFormatSettings fs = CFormatSettings();
    std::string numeric = LocaleName("LC_NUMERIC");
    if (!IsCLocale(numeric)) {
        // A separate locale object leaves the process's global locale untouched. Its strings are
        // copied before freelocale.
        if (locale_t loc = newlocale(LC_NUMERIC_MASK, numeric.c_str(), nullptr)) {
            // An empty separator is kept, and digits then stay ungrouped; an empty radix is not,
            // as decimals need one.
            fs.ThousandSeparator = nl_langinfo_l(THOUSEP, loc);
            std::string radix = nl_langinfo_l(RADIXCHAR, loc);
            if (!radix.empty())
                fs.DecimalSeparator = radix;
            freelocale(loc);
        }
    }
    std::string time = LocaleName("LC_TIME");
    if (!IsCLocale(time)) {
        if (locale_t loc = newlocale(LC_TIME_MASK, time.c_str(), nullptr)) {
            std::string letters = TimeFormatLetters(nl_langinfo_l(T_FMT, loc), nl_langinfo_l(T_FMT_AMPM, loc));
            if (!letters.empty())
                fs.LongTimeFormat = letters;
            // The separator is what stands between the hours and the minutes.
            std::size_t h = letters.find("hh");
            std::size_t n = letters.find("nn");
            // For "hh:nn:ss" h is 0 and n is 3, so one character, ":", is taken. With nothing
            // between them, or minutes first, the default stays.
            if (h != std::string::npos && n != std::string::npos && n > h + 2)
                fs.TimeSeparator = letters.substr(h + 2, n - h - 2);
            freelocale(loc);
        }
    }
    return fs;
}

void LoadFormatSettings()
{
    FormatSettings = FormatSettingsFromLocale();
}

std::string FormatGrouped(long long Value)
{
    return FormatGrouped(Value, FormatSettings.ThousandSeparator);
}

std::string FormatGrouped(long long Value, const std::string &Separator)
{
    std::string digits = std::to_string(Value);
    std::string out;
    std::size_t start = 0;
    if (!digits.empty() && digits[0] == '-') {
        out += '-';
        start = 1;
    }
    for (std::size_t i = start; i < digits.size(); ++i) {
        // A separator goes in where a multiple of three digits remains: 1234567 gets one with 6
        // and with 3 left, giving "1,234,567". The test against start keeps -123 from becoming
        // "-,123".
        if (i > start && (digits.size() - i) % 3 == 0)
            out += Separator;
        out += digits[i];
    }
    return out;
}
