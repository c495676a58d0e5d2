/*
 * Runs a parsed script as a state machine that acts between frames. Each beforeFrame call first
 * settles what the last command left in progress (frames or seconds to pass, a condition to wait
 * for, a tap to time), then executes further commands back to back until one needs a frame.
 * execute only arms those pending fields; the loop in beforeFrame counts them down. Errors go
 * through fail, which ends the run and keeps the message. While the bot is on, keepBot runs before
 * each frame is asked for, so a bot lost with its scene is replaced.
 */
#include "app/ScriptRunner.h"

#include <cmath>
#include <type_traits>

#include "app/StateDump.h"
#include "audio/SongLibrary.h"
#include "calibration/CalibrationScreen.h"
#include "menu/SongPicker.h"
#include "music/SongImport.h"
#include "platform/engine/DeviceClock.h"
#include "platform/engine/Engine.h"
#include "platform/engine/TouchRouter.h"
#include "platform/engine/Ui.h"
#include "platform/services/AppLifetime.h"
#include "platform/services/ServiceSimulation.h"
#include "player/Player.h"
#include "run/GameManager.h"

namespace app {
namespace {

std::string quotedName(const std::string& name) {
    return "\"" + name + "\"";
}

// A point as the messages write it: whole pixels where it lies on them.
std::string pointText(engine::Vec2 p) {
    // %g drops trailing zeros, so 120.0 prints as 120 and 120.5 stays 120.5. At six significant
    // digits, two numbers fit well inside the buffer.
    char text[64];
    std::snprintf(text, sizeof text, "(%g, %g)", static_cast<double>(p.x),
                  static_cast<double>(p.y));
    return text;
}

// The manager's own player comes first; the search through the engine covers scenes where there is
// no manager or it has no player set. Null when neither finds one, which callers must handle.
game::Player* findPlayer(engine::Engine& e) {
    if (game::GameManager* gm = game::GameManager::Instance())
        if (game::Player* p = gm->player.get()) return p;
    return e.findFirst<game::Player>();
}

}  // namespace

ScriptRunner::ScriptRunner(Script script, Options options)
    : script_(std::move(script)), options_(std::move(options)) {
    // tapDue divides by fps, and a rate of zero would turn every duration into no frames at all.
    if (options_.fps < 1) options_.fps = 1;
}

ScriptRunner::~ScriptRunner() {
    // The bot counts into this runner: it must not outlive it.
    if (AutoplayBot* b = bot_.get()) b->tally = nullptr;
}

std::int64_t ScriptRunner::framesFor(double seconds) const {
    // Rounds to the nearest frame: at 60 fps, 1.5 s is 90 frames, 0.01 s is 0.6 and becomes 1, and
    // 0.008 s is 0.48 and becomes 0.
    return static_cast<std::int64_t>(std::llround(seconds * options_.fps));
}

bool ScriptRunner::fail(const Command& command, std::string message) {
    // The prefix keeps error_ from being empty even for an empty message, which matters because
    // failed() tests only that. Returning false lets callers write "return fail(...)".
    error_ = "script line " + std::to_string(command.line) + ": " + std::move(message);
    finished_ = true;
    return false;
}

bool ScriptRunner::beforeFrame(engine::Engine& e) {
    if (finished_) return false;
    if (started_) {
        ++frames_;  // the frame asked for by the last call has been stepped
        ++framesInScene_;
    }
    // In real time the frame just stepped counts for whatever was in flight during it.
    const double stepped = started_ ? static_cast<double>(e.clock().unscaledDeltaTime) : 0.0;
    // The last frame's time may be spent once per call. Whichever pending step uses it clears the
    // flag, so one frame is not charged to two commands. With a fixed step it stays false and
    // frames are counted instead.
    bool credit = started_ && options_.realTime;
    started_ = true;
    const auto loads = static_cast<std::int64_t>(e.scenes().loadCount());
    if (loads != loadsSeen_) {
        loadsSeen_ = loads;
        framesInScene_ = 0;
    }
    // Each pass either asks for a frame, ends the script, or finishes one step and goes round
    // again, so several commands can run before the same frame. At most one kind of pending work
    // is armed at a time, because the next command is fetched only when none is left.
    for (;;) {
        if (pendingFrames_ > 0) {
            // "advance 3" returns true with 2, 1 and 0 left, so exactly three frames are stepped
            // before the following command runs.
            --pendingFrames_;
            keepBot(e);
            return true;
        }
        if (pendingSeconds_ > 0.0) {
            // With 0.016 s frames, an advance of 0.05 s goes 0.050, 0.034, 0.018, 0.002. The last
            // is under half a frame, so it ends after three frames.
            if (credit) pendingSeconds_ -= stepped;
            credit = false;
            // To the nearest frame, taking the next to be as long as the last.
            if (pendingSeconds_ > 0.5 * stepped) {
                keepBot(e);
                return true;
            }
            pendingSeconds_ = 0.0;
        }
        if (waiting_) {
            const auto& w = std::get<WaitCommand>(waiting_->body);
            if (credit) waitedSeconds_ += stepped;
            credit = false;
            // Tested before the timeout, so a condition that comes true on the very last frame
            // still succeeds, and one that already holds costs no frame. A timeout of zero gives a
            // single test.
            if (conditionHolds(e, w.condition)) {
                waiting_ = nullptr;
                continue;
            }
            const bool over = options_.realTime ? waitedSeconds_ >= w.timeoutSeconds
                                                : waitedFrames_ >= waitLimit_;
            if (over) {
                // Refers to the command inside script_, so it stays valid after waiting_ is
                // cleared.
                const Command& c = *waiting_;
                waiting_ = nullptr;
                char seconds[32];
                std::snprintf(seconds, sizeof seconds, "%g", w.timeoutSeconds);
                return fail(c, describe(c) + " timed out: still not so after " + seconds + " s (" +
                                   std::to_string(waitedFrames_) + " frames)");
            }
            ++waitedFrames_;
            keepBot(e);
            return true;
        }
        if (tapping_) {
            const int due = tapDue(e, *tapping_);
            // tapDue has already recorded the error and ended the run when it returns a negative
            // number.
            if (due < 0) return false;
            if (due > 0) {
                const Command& c = *tapping_;
                // Cleared before the click so that the tap is over whether or not the click
                // succeeds. The frame is noted for the spacing check in tapDue.
                tapping_ = nullptr;
                lastTapFrame_ = frames_;
                if (!click(e, c, std::get<TapCommand>(c.body).name)) return false;
                continue;
            }
            ++tapWaited_;
            keepBot(e);
            return true;
        }
        if (next_ >= script_.commands.size()) {
            finished_ = true;
            return false;
        }
        const Command& c = script_.commands[next_++];
        credit = false;  // the frame just stepped came before this command
        // Both tests are needed: a failed command returns false, while a quit returns true but
        // sets finished_.
        if (!execute(e, c) || finished_) return false;
    }
}

bool ScriptRunner::conditionHolds(engine::Engine& e, const Condition& c) const {
    switch (c.kind) {
        case Condition::Kind::Scene:
            return e.scenes().activeScene() == c.number;
        case Condition::Kind::State: {
            const game::GameManager* gm = game::GameManager::Instance();
            return gm && static_cast<std::int64_t>(gm->gameState) == c.number;
        }
        case Condition::Kind::Showing:
            // Showing and Hidden are exact opposites of the same lookup, so a name that find
            // cannot resolve, even a misspelt one, satisfies Hidden at once.
            return e.find(c.name) != nullptr;
        case Condition::Kind::Hidden:
            return e.find(c.name) == nullptr;
        case Condition::Kind::Focus:
            return e.hasFocus();
        case Condition::Kind::Hits: {
            const game::Player* p = findPlayer(e);
            // At least, not exactly: conditions are tested once a frame, and a count that rose by
            // two in between would slip past an equality test.
            return p && p->platformHitCount >= c.number;
        }
    }
    return false;
}

bool ScriptRunner::execute(engine::Engine& e, const Command& command) {
    return std::visit(
        [&](const auto& body) -> bool {
            using T = std::decay_t<decltype(body)>;
            if constexpr (std::is_same_v<T, AdvanceCommand>) {
                // Only real time keeps seconds as seconds. Otherwise they become frames here: 2 s
                // at 60 fps is stored as 120 in pendingFrames_.
                if (body.inSeconds && options_.realTime)
                    pendingSeconds_ = body.seconds;
                else
                    pendingFrames_ = body.inSeconds ? framesFor(body.seconds) : body.frames;
            } else if constexpr (std::is_same_v<T, WaitCommand>) {
                // Points into script_.commands, so that vector must not change while a wait or a
                // tap is pending. The loop in beforeFrame tests the condition in the same call.
                waiting_ = &command;
                waitedFrames_ = 0;
                waitedSeconds_ = 0.0;
                waitLimit_ = framesFor(body.timeoutSeconds);
            } else if constexpr (std::is_same_v<T, PointerCommand>) {
                pointer(e, body);
            } else if constexpr (std::is_same_v<T, ClickCommand>) {
                return click(e, command, body.name);
            } else if constexpr (std::is_same_v<T, FocusCommand>) {
                e.setFocus(body.hasFocus);
            } else if constexpr (std::is_same_v<T, PauseCommand>) {
                if (body.paused) {
                    // Pausing takes the focus away and then pauses; resuming undoes the two in
                    // reverse order, so the game regains focus only once it is running again.
                    e.setFocus(false);
                    e.setPaused(true);
                } else {
                    e.setPaused(false);
                    e.setFocus(true);
                }
            } else if constexpr (std::is_same_v<T, AdFillCommand> ||
                                 std::is_same_v<T, VideoOutcomeCommand> ||
                                 std::is_same_v<T, AdTimingCommand> ||
                                 std::is_same_v<T, SignInCommand>) {
                return services(command);
            } else if constexpr (std::is_same_v<T, ClockCommand>) {
                auto* clock = dynamic_cast<engine::SimulatedDeviceClock*>(&e.deviceClock());
                if (!clock)
                    return fail(command,
                                "the device clock here is the real one; only a simulated clock "
                                "can be moved");
                clock->moveBy(engine::TimeSpan::fromMinutes(body.minutes));
            } else if constexpr (std::is_same_v<T, BotCommand>) {
                if (body.on) {
                    botOn_ = true;
                    botError_ = body.sidewaysError;
                    // Brings the bot in at once if there is a player. If not, botOn_ stays set and
                    // the attempt is repeated before each later frame.
                    keepBot(e);
                } else {
                    botOn_ = false;
                    dropBot(e);
                }
            } else if constexpr (std::is_same_v<T, DumpCommand>) {
                RunnerState state;
                state.frame = frames_;
                state.botOn = botOn_;
                state.botError = botError_;
                // The tally belongs to the runner, not to a bot, so the counts run on across scene
                // loads and remain after the bot is switched off.
                state.botLandings = tally_.landings;
                state.botPerfect = tally_.perfect;
                state.botMisses = tally_.misses;
                // Calling an empty std::function throws, so without an output the dump is not
                // built at all.
                if (options_.output) options_.output(stateDump(e, state, body.label));
            } else if constexpr (std::is_same_v<T, TapCommand>) {
                tapping_ = &command;
                tapWaited_ = 0;
            } else if constexpr (std::is_same_v<T, QuitCommand>) {
                services::appLifetime().requestQuit();
                finished_ = true;
            } else if constexpr (std::is_same_v<T, SongCommand>) {
                return pickSong(e, command, body.name);
            }
            return true;
        },
        command.body);
}

void ScriptRunner::pointer(engine::Engine& e, const PointerCommand& p) {
    // The same finger as the window's and the bot's: it presses what lies topmost under it.
    engine::TouchRouter& touch = e.touch();
    // An atCurrent command reuses the position the engine's input last reported, and its own x and
    // y are ignored.
    const engine::Vec2 at = p.atCurrent ? e.input().position() : engine::Vec2(p.x, p.y);
    switch (p.action) {
        case PointerCommand::Action::Press:
            touch.press(at);
            break;
        case PointerCommand::Action::Move:
            touch.move(at);
            break;
        case PointerCommand::Action::Release:
            touch.release(at);
            break;
    }
}

bool ScriptRunner::click(engine::Engine& e, const Command& command, const std::string& name) {
    // On a phone a full-screen ad covers the game: nothing under it can be touched.
    if (services::adSimulation().fullScreen().showing)
        return fail(command, "a full-screen ad covers the screen; \"wait focus\" until it closes");
    engine::Button* target = engine::findButton(e, name);
    if (!target) return failToFind(e, command, name);
    if (!target->interactable)
        return fail(command, "control " + quotedName(name) +
                                 " shows but cannot be clicked now (not interactable)");
    // A finger taps the control's middle, where a person aims.
    engine::TouchRouter& touch = e.touch();
    // Commands can follow each other with no frame in between, so the router is refreshed before
    // its tree is searched for the control.
    touch.refresh();
    const engine::UiItem* item = touch.tree().itemOf(target->gameObject());
    if (!item)
        return fail(command,
                    "control " + quotedName(name) + " has no place on the screen (no rectangle)");
    const engine::TouchRouter::Reach reach = touch.reach(*item);
    if (reach.kind == engine::TouchRouter::Reach::Kind::OffScreen)
        return fail(command, "control " + quotedName(name) + " lies outside the " +
                                 std::to_string(e.screen().width) + "x" +
                                 std::to_string(e.screen().height) + " screen: its centre is at " +
                                 pointText(reach.centre));
    if (reach.kind == engine::TouchRouter::Reach::Kind::Covered)
        return fail(command, "control " + quotedName(name) + " is covered at its centre " +
                                 pointText(reach.centre) + " by " +
                                 quotedName(std::string(reach.coveredBy)));
    const engine::Vec2 centre = reach.centre;
    // Press and release happen within one call with no frame stepped between them. The release's
    // result tells whether the tap was taken, so a refused tap fails the script rather than
    // passing unnoticed.
    touch.press(centre);
    if (!touch.release(centre))
        return fail(command, "control " + quotedName(name) + " did not take the tap at " +
                                 pointText(centre));
    return true;
}

bool ScriptRunner::failToFind(engine::Engine& e, const Command& command, const std::string& name) {
    // Say why: hidden, not a control, or not there at all.
    bool hiddenControl = false;
    bool activeNonControl = false;
    // Runs after findButton came back empty, so a button of this name counts as hidden. Names can
    // repeat, hence the full pass: a hidden button outranks an active object without one. An
    // inactive object without a button is reported as no control.
    e.forEachObject([&](const engine::GameObject& o) {
        if (o.name() != name) return;
        if (o.getComponent<engine::Button>())
            hiddenControl = true;
        else if (o.activeInHierarchy())
            activeNonControl = true;
    });
    if (hiddenControl) return fail(command, "control " + quotedName(name) + " is not showing");
    if (activeNonControl)
        return fail(command, quotedName(name) + " is not a control (it has no button)");
    return fail(command, "no control named " + quotedName(name) +
                             " (velmora --headless --list-controls lists them)");
}

// Changes settings of the simulated services only, and none of these can fail, so the result is
// always true. A command type without a branch here would be ignored in silence.
bool ScriptRunner::services(const Command& command) {
    std::visit(
        [](const auto& body) {
            using T = std::decay_t<decltype(body)>;
            services::AdSimulation& ads = services::adSimulation();
            if constexpr (std::is_same_v<T, AdFillCommand>) {
                const auto network = body.network == AdNetworkChoice::First
                                         ? services::AdNetwork::First
                                         : services::AdNetwork::Second;
                const auto format = body.format == AdFormatChoice::Banner
                                        ? services::AdFormat::Banner
                                    : body.format == AdFormatChoice::Interstitial
                                        ? services::AdFormat::Interstitial
                                        : services::AdFormat::RewardedVideo;
                ads.setFill(network, format, body.fills);
            } else if constexpr (std::is_same_v<T, VideoOutcomeCommand>) {
                ads.setVideoOutcome(
                    body.outcome == VideoOutcomeChoice::Finished  ? services::ShowResult::Finished
                    : body.outcome == VideoOutcomeChoice::Skipped ? services::ShowResult::Skipped
                                                                  : services::ShowResult::Failed);
            } else if constexpr (std::is_same_v<T, AdTimingCommand>) {
                const float seconds = static_cast<float>(body.seconds);
                if (body.what == AdTimingCommand::What::LoadDelay)
                    ads.setLoadDelay(seconds);
                else
                    ads.setShowSeconds(seconds);
            } else if constexpr (std::is_same_v<T, SignInCommand>) {
                services::gameServicesSimulation().setSignInSucceeds(body.succeeds);
            }
        },
        command.body);
    return true;
}

bool ScriptRunner::pickSong(engine::Engine& e, const Command& command, const std::string& name) {
    game::SongPicker* picker = e.findFirst<game::SongPicker>();
    if (!picker || !picker->gameObject().activeInHierarchy())
        return fail(command, describe(command) + " needs the menu showing (its song picker)");
    if (picker->pickNamed(name)) return true;
    // The names are gathered only after the pick failed, to show the script's writer what would
    // have worked. Empty song slots are skipped.
    std::string known;
    for (const game::SongRef& s : picker->songs)
        if (s) known += (known.empty() ? "" : ", ") + quotedName(s->name);
    return fail(command, "no song " + quotedName(music::displayable(name)) +
                             " in the menu (songs: " + known + ")" +
                             (game::SongLibrary::importUnderWay()
                                  ? "; songs are still being imported: wait hidden MusicImportBar"
                                  : ""));
}

int ScriptRunner::tapDue(engine::Engine& e, const Command& command) {
    const auto& t = std::get<TapCommand>(command.body);
    const game::CalibrationScreen* screen = e.findFirst<game::CalibrationScreen>();
    if (!screen || !screen->listening()) {
        fail(command, describe(command) +
                          " at-click-offset needs the calibration screen open and taking taps "
                          "(click CalibrateButton first)");
        return -1;
    }
    const double period = screen->session().period();
    const double frame = 1.0 / options_.fps;
    // One tap a click: the last one was on an earlier click.
    if (frames_ - lastTapFrame_ < framesFor(0.5 * period)) return 0;
    const double phase = std::fmod(screen->clickSeconds(), period);
    // fmod keeps the sign of its first argument, so a negative offset is shifted up by one period:
    // -30 ms with a 0.5 s period becomes 0.47 s.
    const double target = std::fmod(std::fmod(t.offsetMs / 1000.0, period) + period, period);
    // For a target of 0.47 s and a phase of 0.46 s this gives 0.01 s, more than half a 60 fps
    // frame (0.0083 s), so the tap waits. One frame later the phase is 0.4767 s and ahead wraps to
    // 0.4933 s; the moment is 0.0067 s past, and the tap is due. Adding two periods keeps the
    // first argument positive.
    const double ahead = std::fmod(target - phase + 2.0 * period, period);  // 0 to period
    // The frame nearest the moment: this one when the moment is less than half a frame away.
    if (ahead <= 0.5 * frame || period - ahead < 0.5 * frame) return 1;
    // Half a period of spacing plus one full period to reach the target always fits inside two
    // periods, so a longer wait means the click's time is not moving.
    if (tapWaited_ > framesFor(2.0 * period) + 2) {
        fail(command, describe(command) +
                          " at-click-offset: the moment never came (is the click "
                          "track playing?)");
        return -1;
    }
    return 0;
}

void ScriptRunner::keepBot(engine::Engine& e) {
    if (!botOn_) return;
    AutoplayBot* b = bot_.get();
    if (!b) {
        // The bot lives in the scene, so each load of the game scene needs a new one.
        game::Player* p = findPlayer(e);
        // A scene without a player is no error: botOn_ stays set and the next frame tries again.
        if (!p) return;
        engine::GameObject& rig = e.createObject("AutoplayBot");
        b = &rig.addComponent<AutoplayBot>();
        b->player = engine::Ref<game::Player>(p);
        b->tally = &tally_;
        bot_ = engine::Ref<AutoplayBot>(*b);
    }
    // Set on every call, so a second bot command with another error changes the bot already
    // playing.
    b->sidewaysError = botError_;
}

void ScriptRunner::dropBot(engine::Engine& e) {
    AutoplayBot* b = bot_.get();
    if (!b) return;
    // Disabled and cut off from the tally first, so the bot neither plays nor counts on should the
    // destruction take effect later.
    b->setEnabled(false);
    b->tally = nullptr;
    e.destroy(b->gameObject());
    bot_ = engine::Ref<AutoplayBot>();
    // The bot's finger leaves the screen where it was.
    e.touch().release(e.input().position());
}

}  // namespace app
