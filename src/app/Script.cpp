#include "app/Script.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <system_error>

namespace app {
namespace {

constexpr std::int64_t kMaxFrames = 1000000000;  // a little over 190 days at 60 frames a second
constexpr double kMaxSeconds = 24.0 * 3600.0;
constexpr double kMaxCoordinate = 1.0e6;
constexpr std::int64_t kMaxClockMinutes = 3660LL * 24 * 60;  // ten years
constexpr double kMaxBotError = 1000.0;
constexpr double kMaxTapOffsetMs = 1000.0;

// A line cut into words; a word in double quotes may hold spaces (object names do).
struct Words {
    std::vector<std::string> list;
    std::string error;
};

Words split(std::string_view line) {
    Words w;
    std::size_t i = 0;
    auto space = [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
    };
    while (i < line.size()) {
        if (space(line[i])) {
            ++i;
            continue;
        }
        if (line[i] == '#') break;  // the rest is a comment
        if (line[i] == '"') {
            const std::size_t close = line.find('"', i + 1);
            if (close == std::string_view::npos) {
                w.error = "a quoted name has no closing quote";
                return w;
            }
            w.list.emplace_back(line.substr(i + 1, close - i - 1));
            i = close + 1;
            if (i < line.size() && !space(line[i]) && line[i] != '#') {
                w.error = "a quoted name must be followed by a space";
                return w;
            }
            continue;
        }
        std::size_t end = i;
        while (end < line.size() && !space(line[end]))
            ++end;
        w.list.emplace_back(line.substr(i, end - i));
        i = end;
    }
    return w;
}

std::string quoted(std::string_view word) {
    std::string out = "\"";
    // Bytes that would garble a terminal are shown by their code.
    for (const char c : word) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) {
            static const char* hex = "0123456789abcdef";
            out += "\\x";
            out += hex[u >> 4];
            out += hex[u & 15];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::optional<std::int64_t> wholeNumber(std::string_view text, std::int64_t min, std::int64_t max) {
    std::int64_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < min || v > max)
        return std::nullopt;
    return v;
}

std::optional<double> decimal(std::string_view text, double min, double max) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double v = 0.0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v) || v < min ||
        v > max)
        return std::nullopt;
    return v;
}

std::string range(double min, double max) {
    auto plain = [](double v) {
        char buffer[32];
        const auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
        return std::string(buffer, r.ptr);
    };
    return plain(min) + " to " + plain(max);
}

// Reads one line's words into a command; on a mistake sets `error` and gives nothing.
class LineReader {
  public:
    LineReader(const std::vector<std::string>& words, std::string& error)
        : words_(words), error_(error) {}

    std::optional<CommandBody> read() {
        const std::string& verb = words_[0];
        if (verb == "advance") return advance();
        if (verb == "wait") return wait();
        if (verb == "press") return pointer(PointerCommand::Action::Press);
        if (verb == "move") return pointer(PointerCommand::Action::Move);
        if (verb == "release") return pointer(PointerCommand::Action::Release);
        if (verb == "click") {
            if (!count(2, "click NAME")) return std::nullopt;
            if (words_[1].empty()) return fail("click needs the name of a control");
            return ClickCommand{words_[1]};
        }
        if (verb == "focus") {
            if (!count(2, "focus lose|gain")) return std::nullopt;
            if (words_[1] == "lose") return FocusCommand{false};
            if (words_[1] == "gain") return FocusCommand{true};
            return fail("focus takes lose or gain, not " + quoted(words_[1]));
        }
        if (verb == "pause" || verb == "resume") {
            if (!count(1, verb)) return std::nullopt;
            return PauseCommand{verb == "pause"};
        }
        if (verb == "ads") return ads();
        if (verb == "signin") {
            if (!count(2, "signin succeeds|fails")) return std::nullopt;
            if (words_[1] == "succeeds") return SignInCommand{true};
            if (words_[1] == "fails") return SignInCommand{false};
            return fail("signin takes succeeds or fails, not " + quoted(words_[1]));
        }
        if (verb == "clock") return clock();
        if (verb == "bot") return bot();
        if (verb == "dump") {
            if (words_.size() > 2) return fail("dump takes at most one label: dump [LABEL]");
            return DumpCommand{words_.size() == 2 ? words_[1] : std::string()};
        }
        if (verb == "tap") return tap();
        if (verb == "song") {
            if (!count(2, "song NAME (in double quotes when it has spaces)")) return std::nullopt;
            if (words_[1].empty()) return fail("song needs the name of a song");
            return SongCommand{words_[1]};
        }
        if (verb == "quit") {
            if (!count(1, "quit")) return std::nullopt;
            return QuitCommand{};
        }
        return fail("unknown command " + quoted(verb) +
                    " (commands: advance, wait, press, move, release, click, focus, pause, resume, "
                    "ads, signin, clock, bot, dump, tap, song, quit)");
    }

  private:
    std::nullopt_t fail(std::string message) {
        error_ = std::move(message);
        return std::nullopt;
    }
    bool count(std::size_t n, std::string_view form) {
        if (words_.size() == n) return true;
        error_ = std::string(words_.size() < n ? "too few" : "too many") +
                 " words; the form is: " + std::string(form);
        return false;
    }

    std::optional<CommandBody> advance() {
        if (!count(3, "advance N frames | advance S seconds")) return std::nullopt;
        const std::string& unit = words_[2];
        AdvanceCommand a;
        if (unit == "frames" || unit == "frame") {
            const auto n = wholeNumber(words_[1], 0, kMaxFrames);
            if (!n)
                return fail("advance needs a whole number of frames from 0 to " +
                            std::to_string(kMaxFrames) + ", not " + quoted(words_[1]));
            a.frames = *n;
        } else if (unit == "seconds" || unit == "second") {
            const auto s = decimal(words_[1], 0.0, kMaxSeconds);
            if (!s)
                return fail("advance needs seconds from " + range(0.0, kMaxSeconds) + ", not " +
                            quoted(words_[1]));
            a.seconds = *s;
            a.inSeconds = true;
        } else {
            return fail("advance counts frames or seconds, not " + quoted(unit));
        }
        return a;
    }

    std::optional<CommandBody> wait() {
        const char* form =
            "wait scene N | wait state Menu|Lost|Gameplay | wait showing NAME | wait hidden NAME "
            "| wait hits N | wait focus, each with an optional: timeout S";
        std::size_t n = words_.size();
        WaitCommand w;
        if (n >= 2 && words_[n - 2] == "timeout") {
            const auto s = decimal(words_[n - 1], 0.0, kMaxSeconds);
            if (!s)
                return fail("a timeout needs seconds from " + range(0.0, kMaxSeconds) + ", not " +
                            quoted(words_[n - 1]));
            w.timeoutSeconds = *s;
            n -= 2;
        }
        if (n == 2 && words_[1] == "focus") {
            w.condition.kind = Condition::Kind::Focus;
            return w;
        }
        if (n != 3) return fail(std::string("the form is: ") + form);
        const std::string& what = words_[1];
        const std::string& arg = words_[2];
        Condition& c = w.condition;
        if (what == "scene") {
            c.kind = Condition::Kind::Scene;
            const auto v = wholeNumber(arg, 0, 1000);
            if (!v)
                return fail("wait scene needs a build index from 0 to 1000, not " + quoted(arg));
            c.number = *v;
        } else if (what == "state") {
            c.kind = Condition::Kind::State;
            if (arg == "Menu")
                c.number = 0;
            else if (arg == "Lost")
                c.number = 1;
            else if (arg == "Gameplay")
                c.number = 2;
            else
                return fail("wait state takes Menu, Lost or Gameplay, not " + quoted(arg));
        } else if (what == "showing" || what == "hidden") {
            c.kind = what == "showing" ? Condition::Kind::Showing : Condition::Kind::Hidden;
            if (arg.empty()) return fail("wait " + what + " needs an object name");
            c.name = arg;
        } else if (what == "hits") {
            c.kind = Condition::Kind::Hits;
            const auto v = wholeNumber(arg, 0, kMaxFrames);
            if (!v) return fail("wait hits needs a whole number of landings, not " + quoted(arg));
            c.number = *v;
        } else {
            return fail("wait for scene, state, showing, hidden, hits or focus, not " +
                        quoted(what));
        }
        return w;
    }

    std::optional<CommandBody> pointer(PointerCommand::Action action) {
        PointerCommand p;
        p.action = action;
        const std::string& verb = words_[0];
        if (action == PointerCommand::Action::Release && words_.size() == 1) {
            p.atCurrent = true;
            return p;
        }
        if (words_.size() != 3)
            return fail(verb + " takes the screen point in pixels: " + verb + " X Y" +
                        (action == PointerCommand::Action::Release ? " (or nothing)" : ""));
        const auto x = decimal(words_[1], -kMaxCoordinate, kMaxCoordinate);
        const auto y = decimal(words_[2], -kMaxCoordinate, kMaxCoordinate);
        if (!x || !y)
            return fail(verb + " needs two numbers from " + range(-kMaxCoordinate, kMaxCoordinate) +
                        ", not " + quoted(words_[1]) + " " + quoted(words_[2]));
        p.x = static_cast<float>(*x);
        p.y = static_cast<float>(*y);
        return p;
    }

    std::optional<CommandBody> ads() {
        const char* form =
            "ads fill first|second banner|interstitial|video on|off | ads video "
            "finished|skipped|failed | ads load-delay S | ads show-seconds S";
        if (words_.size() < 2) return fail(std::string("the form is: ") + form);
        const std::string& what = words_[1];
        if (what == "fill") {
            if (words_.size() != 5) return fail(std::string("the form is: ") + form);
            AdFillCommand f;
            if (words_[2] == "first")
                f.network = AdNetworkChoice::First;
            else if (words_[2] == "second")
                f.network = AdNetworkChoice::Second;
            else
                return fail("the ad network is first or second, not " + quoted(words_[2]));
            if (words_[3] == "banner")
                f.format = AdFormatChoice::Banner;
            else if (words_[3] == "interstitial")
                f.format = AdFormatChoice::Interstitial;
            else if (words_[3] == "video")
                f.format = AdFormatChoice::RewardedVideo;
            else
                return fail("the ad format is banner, interstitial or video, not " +
                            quoted(words_[3]));
            if (words_[4] == "on")
                f.fills = true;
            else if (words_[4] == "off")
                f.fills = false;
            else
                return fail("ads fill ends with on or off, not " + quoted(words_[4]));
            return f;
        }
        if (what == "video") {
            if (words_.size() != 3) return fail(std::string("the form is: ") + form);
            if (words_[2] == "finished") return VideoOutcomeCommand{VideoOutcomeChoice::Finished};
            if (words_[2] == "skipped") return VideoOutcomeCommand{VideoOutcomeChoice::Skipped};
            if (words_[2] == "failed") return VideoOutcomeCommand{VideoOutcomeChoice::Failed};
            return fail("a video ends finished, skipped or failed, not " + quoted(words_[2]));
        }
        if (what == "load-delay" || what == "show-seconds") {
            if (words_.size() != 3) return fail(std::string("the form is: ") + form);
            const auto s = decimal(words_[2], 0.0, 3600.0);
            if (!s)
                return fail("ads " + what + " needs seconds from 0 to 3600, not " +
                            quoted(words_[2]));
            AdTimingCommand t;
            t.what = what == "load-delay" ? AdTimingCommand::What::LoadDelay
                                          : AdTimingCommand::What::ShowSeconds;
            t.seconds = *s;
            return t;
        }
        return fail("ads takes fill, video, load-delay or show-seconds, not " + quoted(what));
    }

    std::optional<CommandBody> clock() {
        if (words_.size() != 4 || words_[1] != "forward")
            return fail("the form is: clock forward N days|hours|minutes");
        const std::string& unit = words_[3];
        std::int64_t perUnit = 0;
        if (unit == "days" || unit == "day")
            perUnit = 24 * 60;
        else if (unit == "hours" || unit == "hour")
            perUnit = 60;
        else if (unit == "minutes" || unit == "minute")
            perUnit = 1;
        else
            return fail("clock forward counts days, hours or minutes, not " + quoted(unit));
        const auto n = wholeNumber(words_[2], 0, kMaxClockMinutes / perUnit);
        if (!n)
            return fail("clock forward needs a whole number from 0 to " +
                        std::to_string(kMaxClockMinutes / perUnit) + " " + unit + ", not " +
                        quoted(words_[2]));
        return ClockCommand{*n * perUnit};
    }

    std::optional<CommandBody> bot() {
        const char* form = "bot on | bot on error X | bot off";
        if (words_.size() == 2 && words_[1] == "off") return BotCommand{false, 0.0f};
        if (words_.size() == 2 && words_[1] == "on") return BotCommand{true, 0.0f};
        if (words_.size() == 4 && words_[1] == "on" && words_[2] == "error") {
            const auto x = decimal(words_[3], -kMaxBotError, kMaxBotError);
            if (!x)
                return fail("bot on error needs world units from " +
                            range(-kMaxBotError, kMaxBotError) + ", not " + quoted(words_[3]));
            return BotCommand{true, static_cast<float>(*x)};
        }
        return fail(std::string("the form is: ") + form);
    }

    std::optional<CommandBody> tap() {
        if (words_.size() != 4 || words_[2] != "at-click-offset")
            return fail("the form is: tap NAME at-click-offset MS");
        if (words_[1].empty()) return fail("tap needs the name of a control");
        const auto ms = decimal(words_[3], -kMaxTapOffsetMs, kMaxTapOffsetMs);
        if (!ms)
            return fail("tap at-click-offset needs milliseconds from " +
                        range(-kMaxTapOffsetMs, kMaxTapOffsetMs) + ", not " + quoted(words_[3]));
        return TapCommand{words_[1], *ms};
    }

    const std::vector<std::string>& words_;
    std::string& error_;
};

}  // namespace

Script parseScript(std::string_view text, std::string* error) {
    Script script;
    int lineNumber = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        ++lineNumber;
        std::string problem;
        Words words = split(line);
        if (!words.error.empty()) {
            problem = words.error;
        } else if (!words.list.empty()) {
            LineReader reader(words.list, problem);
            if (std::optional<CommandBody> body = reader.read())
                script.commands.push_back(Command{lineNumber, std::move(*body)});
        }
        if (!problem.empty()) {
            if (error) *error = "script line " + std::to_string(lineNumber) + ": " + problem;
            return Script{};
        }
        if (end == text.size()) break;
        start = end + 1;
    }
    if (error) error->clear();
    return script;
}

std::string describe(const Command& command) {
    struct Visitor {
        std::string operator()(const AdvanceCommand&) const { return "advance"; }
        std::string operator()(const WaitCommand& w) const {
            switch (w.condition.kind) {
                case Condition::Kind::Scene:
                    return "wait scene " + std::to_string(w.condition.number);
                case Condition::Kind::State:
                    return std::string("wait state ") + (w.condition.number == 0   ? "Menu"
                                                         : w.condition.number == 1 ? "Lost"
                                                                                   : "Gameplay");
                case Condition::Kind::Showing:
                    return "wait showing " + quoted(w.condition.name);
                case Condition::Kind::Hidden:
                    return "wait hidden " + quoted(w.condition.name);
                case Condition::Kind::Hits:
                    return "wait hits " + std::to_string(w.condition.number);
                case Condition::Kind::Focus:
                    return "wait focus";
            }
            return "wait";
        }
        std::string operator()(const PointerCommand&) const { return "pointer"; }
        std::string operator()(const ClickCommand& c) const { return "click " + quoted(c.name); }
        std::string operator()(const FocusCommand&) const { return "focus"; }
        std::string operator()(const PauseCommand& p) const {
            return p.paused ? "pause" : "resume";
        }
        std::string operator()(const AdFillCommand&) const { return "ads fill"; }
        std::string operator()(const VideoOutcomeCommand&) const { return "ads video"; }
        std::string operator()(const AdTimingCommand&) const { return "ads timing"; }
        std::string operator()(const SignInCommand&) const { return "signin"; }
        std::string operator()(const ClockCommand&) const { return "clock forward"; }
        std::string operator()(const BotCommand&) const { return "bot"; }
        std::string operator()(const DumpCommand&) const { return "dump"; }
        std::string operator()(const QuitCommand&) const { return "quit"; }
        std::string operator()(const TapCommand& t) const { return "tap " + quoted(t.name); }
        std::string operator()(const SongCommand& c) const { return "song " + quoted(c.name); }
    };
    return std::visit(Visitor{}, command.body);
}

}  // namespace app
