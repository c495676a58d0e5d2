/*
 * Reads the command line against a table of options. The builders make entries that pair a name
 * and a value count with a function taking the values; the reader finds the entry for each
 * argument and hands it the arguments that follow. Options take effect as they are met, so those
 * ahead of a bad one have already been applied when reading stops.
 */
#include "app/CommandLine.h"

#include <cerrno>
#include <cstdlib>
#include <utility>

#include "app/ExitStatus.h"

namespace app {

// The flag is held by reference, so it must outlive the option.
CommandOption switchOption(std::string_view name, bool& flag) {
    return {name, 0, false, {}, [&flag](std::span<const char* const>) {
                flag = true;
                return true;
            }};
}

CommandOption textOption(std::string_view name, std::string needs,
                         std::function<void(const char*)> take) {
    return {name, 1, false, std::move(needs),
            [take = std::move(take)](std::span<const char* const> values) {
                take(values[0]);
                return true;
            }};
}

CommandOption numberOption(std::string_view name, long long min, long long max,
                           std::function<void(long long)> take) {
    return {name, 1, false,
            "a whole number from " + std::to_string(min) + " to " + std::to_string(max),
            [min, max, take = std::move(take)](std::span<const char* const> values) {
                long long n = 0;
                if (!parseWholeNumber(values[0], min, max, &n)) return false;
                take(n);
                return true;
            }};
}

// Leaves the output untouched on failure. The empty text is refused up front because strtoll would
// give 0 with nothing left over; "12x" fails on the x, and errno is cleared since strtoll sets it
// only on overflow.
bool parseWholeNumber(const char* text, long long min, long long max, long long* out) {
    if (!text || !*text) return false;
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text, &end, 10);
    if (errno != 0 || *end != '\0' || v < min || v > max) return false;
    *out = v;
    return true;
}

std::optional<int> readCommandLine(int argc, const char* const* argv,
                                   std::span<const CommandOption> options,
                                   void (*usage)(std::FILE*), std::FILE* out, std::FILE* err) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            usage(out);
            return kExitOk;
        }
        const CommandOption* option = nullptr;
        for (const CommandOption& o : options)
            if (o.name == arg) option = &o;
        if (!option) {
            std::fprintf(err, "velmora: unknown option %s\n", argv[i]);
            usage(err);
            return kExitBadUsage;
        }
        int given = 0;
        if (option->valueOptional) {
            // A following argument that starts with a dash is left to be read as the next option,
            // except a lone "-", which counts as a value.
            if (i + 1 < argc && (argv[i + 1][0] != '-' || std::string_view(argv[i + 1]) == "-"))
                given = 1;
        } else {
            // Here a dash does not stop the count, so "-5" can be a value, but an empty argument
            // does and counts as missing.
            while (given < option->values && i + 1 + given < argc && argv[i + 1 + given][0] != '\0')
                ++given;
        }
        const bool complete = option->valueOptional || given == option->values;
        // Completeness is tested first, so the builders' functions can read their first value
        // unchecked.
        if (!complete || !option->take(std::span<const char* const>(
                             argv + i + 1, static_cast<std::size_t>(given)))) {
            std::fprintf(err, "velmora: %s needs %s\n", argv[i], option->needs.c_str());
            return kExitBadUsage;
        }
        i += given;
    }
    return std::nullopt;
}

}  // namespace app
