/*
 * Opens and closes the program's one analysis cache and runs the cache subcommands on it.
 * StartAnalysisCache has to come before CacheCommand, which gets the cache from AnalysisCache()
 * and fails when that is null.
 */
#include "cli/CliCache.h"

#include <ctime>

#include "cli/CliCommands.h"
#include "model/cache/AnalysisCache.h"

namespace {

// Set even when the cache is not wanted, so the first call decides and later ones do nothing.
bool g_Started = false;

void Notice(const std::string &Line)
{
    ReportError(Line);
}

std::string DayText(std::int64_t Day)
{
    // Day counts from 1970-01-01 in UTC: day 1 gives 1970-01-02.
    const std::time_t t = static_cast<std::time_t>(Day) * 86400;
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &tm);
    return text;
}

}  // namespace

void StartAnalysisCache(bool Wanted)
{
    if (g_Started)
        return;
    g_Started = true;
    if (Wanted)
        OpenAnalysisCache({}, Notice);
}

void EndAnalysisCache()
{
    CloseAnalysisCache();
}

int CacheCommand(std::string_view Action, const TParsedArgs &Args)
{
    const std::string command = "cache " + std::string(Action);
    if (!Args.Operands.empty())
        throw EUsageError(command + ": takes no operand");
    TAnalysisCache *cache = AnalysisCache();
    if (!cache) {
        ReportError(command + ": the analysis cache is off (--no-cache) or cannot be opened");
        return ExitFailure;
    }
    // Any other action changes nothing; the figures below are read afterwards and show the result.
    if (Action == "clear")
        cache->Clear();
    else if (Action == "vacuum")
        cache->Vacuum();
    const TAnalysisCache::TStats s = cache->Stats();
    WriteOut("Path: " + cache->Path() + "\n");
    WriteOut("Entries: " + std::to_string(s.Entries) + "\n");
    WriteOut("Bytes: " + std::to_string(s.Bytes) + "\n");
    WriteOut("Oldest: " + (s.OldestDay > 0 ? DayText(s.OldestDay) : std::string("-")) + "\n");
    WriteOut("Days: " + std::to_string(s.Days) + " (entries unseen for longer go)\n");
    return ExitOk;
}
