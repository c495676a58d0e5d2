#pragma once
// The exit statuses of the program, the same for the headless runner and the window
// (docs/automation.md).

namespace app {

constexpr int kExitOk = 0;
// Headless: a command could not be carried out (or a wait timed out).
constexpr int kExitScriptFailed = 1;
// The window: a part it needs is missing (a display, OpenGL 3.3, the font).
constexpr int kExitCannotStart = 1;
// A bad option, an unreadable script file, or a script line that does not parse.
constexpr int kExitBadUsage = 2;

}  // namespace app
