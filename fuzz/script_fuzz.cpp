// The automation script parser on arbitrary bytes: a script either reads whole, its commands in
// the order and on the lines they were written, or is refused as a whole with the line at fault.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzFiles.h"
#include "app/Script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const app::Script script = app::parseScript(text, &error);
    if (!error.empty()) {
        if (!script.commands.empty()) fuzz::broken("a refused script still gave commands");
        if (!error.starts_with("script line "))
            fuzz::broken("a refusal does not name its line: " + error);
        return 0;
    }
    const auto lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
    int previous = 0;
    for (const app::Command& command : script.commands) {
        if (command.line <= previous || command.line > lines)
            fuzz::broken("a command on line " + std::to_string(command.line) + " after line " +
                         std::to_string(previous) + " of " + std::to_string(lines));
        previous = command.line;
        if (app::describe(command).empty()) fuzz::broken("a command describes itself as nothing");
    }
    // Reading is a function of the text alone.
    std::string again;
    if (app::parseScript(text, &again).commands.size() != script.commands.size() || !again.empty())
        fuzz::broken("the same text read twice gave two results");
    return 0;
}
