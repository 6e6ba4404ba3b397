#include "cli/CliCache.h"

#include <ctime>

#include "cli/CliCommands.h"
#include "model/cache/AnalysisCache.h"

namespace {

bool g_Started = false;

void Notice(const std::string &Line)
{
    ReportError(Line);
}

std::string DayText(std::int64_t Day)
{
    const std::time_t t = static_cast<std::time_t>(Day) * 86400;
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &tm);
    return text;
}

} // namespace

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

int CacheCommand(const TArgs &Args)
{
    const TParsedArgs args = ParseArgs("cache", Args, {});
    if (args.Operands.size() != 1)
        throw EUsageError(args.Operands.empty() ? "cache: no action given (stats, clear or vacuum)"
                                                : "cache: one action at a time");
    const std::string &action = args.Operands.front();
    if (action != "stats" && action != "clear" && action != "vacuum")
        throw EUsageError("cache: unknown action '" + action + "' (stats, clear or vacuum)");
    TAnalysisCache *cache = AnalysisCache();
    if (!cache) {
        ReportError("cache: the analysis cache is off (--no-cache) or cannot be opened");
        return ExitFailure;
    }
    if (action == "clear")
        cache->Clear();
    else if (action == "vacuum")
        cache->Vacuum();
    const TAnalysisCache::TStats s = cache->Stats();
    WriteOut("Path: " + cache->Path() + "\n");
    WriteOut("Entries: " + std::to_string(s.Entries) + "\n");
    WriteOut("Bytes: " + std::to_string(s.Bytes) + "\n");
    WriteOut("Oldest: " + (s.OldestDay > 0 ? DayText(s.OldestDay) : std::string("-")) + "\n");
    WriteOut("Days: " + std::to_string(s.Days) + " (entries unseen for longer go)\n");
    return ExitOk;
}
