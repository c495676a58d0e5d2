#pragma once
// The automation script: one command a line, read whole before anything runs, so a mistake on
// the last line stops the run before its first frame. The format is a public interface of the
// program (docs/automation.md) and is kept stable.
//
// The parser knows nothing of the engine: it turns text into commands or says which line is
// wrong and why. It takes any bytes without crashing (it is fuzzed).

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace app {

// Step this many frames.
struct AdvanceCommand {
    std::int64_t frames = 0;  // when given in frames
    double seconds = 0.0;     // when given in seconds: turned into frames at the runner's rate
    bool inSeconds = false;
};

// What a wait waits for.
struct Condition {
    enum class Kind : std::uint8_t {
        Scene,    // the active scene's build index is `number`
        State,    // GameManager's gameState is `number` (0 Menu, 1 Lost, 2 Gameplay)
        Showing,  // an object named `name` is active in the hierarchy
        Hidden,   // no object named `name` is
        Hits,     // the player's platformHitCount is at least `number`
        Focus,    // the app has focus (no full-screen ad holds it)
    };
    Kind kind = Kind::Scene;
    std::int64_t number = 0;
    std::string name;
};

struct WaitCommand {
    Condition condition;
    double timeoutSeconds = 30.0;  // of frames stepped, whatever the time scale
};

struct PointerCommand {
    enum class Action : std::uint8_t { Press, Move, Release };
    Action action = Action::Press;
    bool atCurrent = false;  // a release with no coordinates lets go where the pointer is
    float x = 0.0f;
    float y = 0.0f;
};

struct ClickCommand {
    std::string name;
};

struct FocusCommand {
    bool hasFocus = true;
};

// The app goes to the background (loses focus, then pauses) or comes back (resumes, then regains
// focus), as a phone reports it.
struct PauseCommand {
    bool paused = true;
};

// The simulated ad networks.
enum class AdNetworkChoice : std::uint8_t { First, Second };
enum class AdFormatChoice : std::uint8_t { Banner, Interstitial, RewardedVideo };
enum class VideoOutcomeChoice : std::uint8_t { Failed, Skipped, Finished };

struct AdFillCommand {
    AdNetworkChoice network = AdNetworkChoice::First;
    AdFormatChoice format = AdFormatChoice::Banner;
    bool fills = true;
};

struct VideoOutcomeCommand {
    VideoOutcomeChoice outcome = VideoOutcomeChoice::Finished;
};

struct AdTimingCommand {
    enum class What : std::uint8_t { LoadDelay, ShowSeconds };
    What what = What::LoadDelay;
    double seconds = 0.0;
};

struct SignInCommand {
    bool succeeds = true;
};

// Move the simulated device clock forward.
struct ClockCommand {
    std::int64_t minutes = 0;
};

struct BotCommand {
    bool on = false;
    float sidewaysError = 0.0f;  // world units off the platform's centre
};

struct DumpCommand {
    std::string label;  // empty: no label in the line
};

struct QuitCommand {};

// Tap the control `name` when the calibration screen's click track is `offsetMs` after (or,
// negative, before) a click: the runner steps frames to the frame nearest that moment, then
// taps, so at F frames a second a tap lands within half of 1/F s of it.
struct TapCommand {
    std::string name;
    double offsetMs = 0.0;
};

// Pick the menu's song by its name, as its arrows would (the choice is stored).
struct SongCommand {
    std::string name;
};

using CommandBody =
    std::variant<AdvanceCommand, WaitCommand, PointerCommand, ClickCommand, FocusCommand,
                 PauseCommand, AdFillCommand, VideoOutcomeCommand, AdTimingCommand, SignInCommand,
                 ClockCommand, BotCommand, DumpCommand, QuitCommand, TapCommand, SongCommand>;

struct Command {
    int line = 0;  // 1-based line of the script
    CommandBody body;
};

struct Script {
    std::vector<Command> commands;
};

// The commands of `text`. On a bad line the result is empty and `error` (when given) reads
// "script line N: what is wrong".
Script parseScript(std::string_view text, std::string* error);

// The text of one parsed line as the script would say it (for messages).
std::string describe(const Command& command);

}  // namespace app
