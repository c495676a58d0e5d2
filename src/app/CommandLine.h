#pragma once
// The command line of both front ends, read against a table of options: each names what follows
// it and takes it, and the reading stops at the first thing it cannot use with the program's
// usual words and status. The headless runner and the window each keep their own table.

#include <cstdio>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace app {

struct CommandOption {
    std::string_view name;  // "--seed"
    // How many arguments follow it; with `valueOptional` at most one, taken only when it does
    // not look like another option ("-" alone is a value: standard input).
    int values = 0;
    bool valueOptional = false;
    // Ends "velmora: --seed needs …" when a value is missing, empty or refused.
    std::string needs;
    // Takes the values (as many as were given); false refuses them.
    std::function<bool(std::span<const char* const> values)> take;
};

// A switch: no value; sets `flag`.
CommandOption switchOption(std::string_view name, bool& flag);
// One value, any text that is not empty.
CommandOption textOption(std::string_view name, std::string needs,
                         std::function<void(const char*)> take);
// One whole number in plain decimal from `min` to `max`; "needs a whole number from min to max".
CommandOption numberOption(std::string_view name, long long min, long long max,
                           std::function<void(long long)> take);

// A whole number in plain decimal within [min, max], nothing before or after it.
bool parseWholeNumber(const char* text, long long min, long long max, long long* out);

// Reads argv[1..argc) against `options`. Returns nothing when the program should go on; otherwise
// the status to exit with: kExitOk after --help or -h printed the usage to `out`, kExitBadUsage
// after one line on `err` (and the usage, for an unknown option).
std::optional<int> readCommandLine(int argc, const char* const* argv,
                                   std::span<const CommandOption> options,
                                   void (*usage)(std::FILE*), std::FILE* out = stdout,
                                   std::FILE* err = stderr);

}  // namespace app
