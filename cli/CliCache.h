#pragma once

#include "cli/CliArgs.h"

// Opens the analysis cache once, on the first subcommand's options, unless Wanted is
// false (--no-cache); a database set aside is said on standard error.
void StartAnalysisCache(bool Wanted);
// Writes what the cache holds back and ends it (at the program's end).
void EndAnalysisCache();

// cache stats|clear|vacuum, Action the second word.
int CacheCommand(std::string_view Action, const TParsedArgs &Args);
