/*
 * Checks how separators and the clock format follow from the locale variables of the environment,
 * and that the global settings can be loaded the same way. A test that depends on the environment
 * first builds a LocaleEnvironment, which empties it, then sets the variables it needs and asks
 * for the settings. The expected values are compared field by field. Tests for a national locale
 * run only where that locale is installed.
 */
#include "platform/Locale.h"

#include <cstdlib>
#include <locale.h>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

void ExpectSettings(const TFormatSettings &Got, const TFormatSettings &Expected)
{
    EXPECT_EQ(Got.ThousandSeparator, Expected.ThousandSeparator);
    EXPECT_EQ(Got.DecimalSeparator, Expected.DecimalSeparator);
    EXPECT_EQ(Got.TimeSeparator, Expected.TimeSeparator);
    EXPECT_EQ(Got.LongTimeFormat, Expected.LongTimeFormat);
}

// The locale variables of the environment, restored when the test ends.
class LocaleEnvironment {
public:
    LocaleEnvironment()
    {
        for (const char *name : Names) {
            const char *v = std::getenv(name);
            // Unset and set to empty are different states, so an unset variable is kept as nullopt
            // and later unset again. The value is copied because the pointer from getenv may not
            // outlive a change to the environment.
            m_Saved.push_back(v ? std::optional<std::string>(v) : std::nullopt);
            unsetenv(name);
        }
    }
    ~LocaleEnvironment()
    {
        // Relies on m_Saved having one entry for each name, in the order of Names.
        for (std::size_t i = 0; i < std::size(Names); ++i) {
            if (m_Saved[i])
                setenv(Names[i], m_Saved[i]->c_str(), 1);
            else
                unsetenv(Names[i]);
        }
    }
    void Set(const char *Name, const std::string &Value) { setenv(Name, Value.c_str(), 1); }

    // Only these variables are cleared and restored. One set under another name would leak into
    // the following tests.
    static constexpr const char *Names[] = {"LC_ALL", "LC_NUMERIC", "LC_TIME", "LANG"};

private:
    std::vector<std::optional<std::string>> m_Saved;
};

// The name under which a locale is installed here, if it is.
std::optional<std::string> InstalledLocale(const std::string &Base)
{
    // For de_DE this tries de_DE.UTF-8, de_DE.utf8 and then de_DE. newlocale gives null for a name
    // the system lacks, and it does not touch the locale of the process.
    for (const std::string &name : {Base + ".UTF-8", Base + ".utf8", Base}) {
        if (locale_t loc = newlocale(LC_ALL_MASK, name.c_str(), nullptr)) {
            freelocale(loc);
            return name;
        }
    }
    return std::nullopt;
}

TEST(LocaleTest, CConventions)
{
    ExpectSettings(CFormatSettings(), {",", ".", ":", "hh:nn:ss"});
    ExpectSettings(TFormatSettings{}, CFormatSettings());
}

TEST(LocaleTest, CLocaleAndUnknownLocalesGiveCConventions)
{
    struct Case {
        const char *Variable;
        const char *Value;
    };
    const Case cases[] = {
        {"LC_ALL", "C"},
        {"LC_ALL", "POSIX"},
        {"LC_ALL", "C.UTF-8"},
        {"LANG", "C"},
        {nullptr, nullptr},         // nothing set at all
        {"LC_ALL", "xx_YY.UTF-8"},  // not installed
        {"LANG", "no-such-locale"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Variable ? std::string(c.Variable) + "=" + c.Value : "empty environment");
        // Built anew for each case, so the LC_ALL of one case is gone before the next sets LANG.
        LocaleEnvironment env;
        if (c.Variable)
            env.Set(c.Variable, c.Value);
        ExpectSettings(FormatSettingsFromLocale(), CFormatSettings());
    }
}

TEST(LocaleTest, LoadFormatSettingsFillsTheGlobal)
{
    const TFormatSettings saved = FormatSettings;
    LocaleEnvironment env;
    env.Set("LC_ALL", "C");
    // None of these values is a C convention, so a field that the load left alone would show.
    FormatSettings = {"x", "y", "z", "w"};
    LoadFormatSettings();
    ExpectSettings(FormatSettings, CFormatSettings());
    FormatSettings = saved;
}

TEST(LocaleTest, GermanLocale)
{
    const std::optional<std::string> de = InstalledLocale("de_DE");
    if (!de)
        GTEST_SKIP() << "de_DE is not installed (locale -a)";
    const TFormatSettings german{".", ",", ":", "hh:nn:ss"};
    {
        LocaleEnvironment env;
        env.Set("LC_ALL", *de);
        ExpectSettings(FormatSettingsFromLocale(), german);
    }
    {
        LocaleEnvironment env;
        env.Set("LANG", *de);
        ExpectSettings(FormatSettingsFromLocale(), german);
    }
    {
        // LC_ALL outranks LANG.
        LocaleEnvironment env;
        // German would win if LANG were looked at first, so C conventions here prove the order.
        env.Set("LANG", *de);
        env.Set("LC_ALL", "C");
        ExpectSettings(FormatSettingsFromLocale(), CFormatSettings());
    }
    {
        // Numbers and time follow their own categories.
        LocaleEnvironment env;
        env.Set("LANG", "C");
        env.Set("LC_NUMERIC", *de);
        const TFormatSettings fs = FormatSettingsFromLocale();
        EXPECT_EQ(fs.ThousandSeparator, ".");
        EXPECT_EQ(fs.DecimalSeparator, ",");
        EXPECT_EQ(fs.TimeSeparator, ":");
        EXPECT_EQ(fs.LongTimeFormat, "hh:nn:ss");
    }
}

TEST(LocaleTest, UsEnglishLocale)
{
    const std::optional<std::string> us = InstalledLocale("en_US");
    if (!us)
        GTEST_SKIP() << "en_US is not installed (locale -a)";
    LocaleEnvironment env;
    env.Set("LC_ALL", *us);
    const TFormatSettings fs = FormatSettingsFromLocale();
    EXPECT_EQ(fs.ThousandSeparator, ",");
    EXPECT_EQ(fs.DecimalSeparator, ".");
    EXPECT_EQ(fs.TimeSeparator, ":");
    // This locale's clock has 12 hours; minutes and seconds are written as everywhere.
    EXPECT_NE(fs.LongTimeFormat.find(":nn:ss"), std::string::npos) << fs.LongTimeFormat;
}

}  // namespace
