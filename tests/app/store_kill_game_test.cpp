// The saved progress of the real game under SIGKILL: the headless program plays a script that
// claims a daily reward, flips the settings, buys and picks a character, buys a mode and plays a
// run to its game over, dumping the stored progress after each step and often during the run. One
// run to the end gives every state the store passes through (the same seed and script repeat
// exactly); then the program is started again on a fresh data directory and killed at a seeded
// random moment, two hundred times. After each kill the store must open without complaint, pass
// SQLite's integrity check and hold a state the game passed through no earlier than its last dump:
// nothing whose write had returned is lost.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "../engine/AudioFiles.h"
#include "helpers/StoreIntegrity.h"
#include "platform/engine/Log.h"
#include "platform/engine/SqliteStore.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using nlohmann::json;

// Daily claim, settings, a character bought and chosen, a mode bought, a run with a star picked
// up mid-frame and a record at its game over: the progress a player's first minute writes.
std::string killScript() {
    std::string s =
        "wait scene 1 timeout 20\nadvance 10 frames\ndump\nclick ButtonClaim\ndump\nclick "
        "ButtonCloseReward\n"
        "advance 2 frames\nclick ButtonClose\nadvance 2 frames\n";
    s += "click SettingsButton\n";
    for (int i = 0; i < 10; ++i)
        s += "click SoundSwitch\ndump\nclick TutorialSwitch\ndump\nadvance 1 frames\n";
    s += "click SettingsCloseButton\nclick ShopButton\nadvance 2 frames\nclick RightArrow\nclick "
         "BuyButton\ndump\n"
         "click SelectButton\ndump\nclick ShopBackButton\nadvance 2 frames\n"
         "click TimeTrialLock\ndump\nadvance 2 frames\n"
         "click DistanceModeButton\ndump\nclick Map0Button\ndump\nclick PlaySongButton\ndump\n"
         "bot on\n";
    // Dumped every five frames, more often than any key changes twice: stars are stored in the
    // middle of frames, one per pickup, and pickups are platforms apart.
    for (int i = 0; i < 52; ++i)
        s += "advance 5 frames\ndump\n";
    // The offer rises into place before a finger can reach its buttons.
    s += "bot on error 3\nwait state Lost timeout 30\nadvance 0.5 seconds\ndump\n"
         "click NoThanksButton\ndump\n"
         "advance 5 frames\ndump\n";
    return s;
}

// A returning player with some stars: no first-run tutorial, so the run starts at the touch.
void returningPlayer(const fs::path& file) {
    engine::Log log;
    log.setEcho(false);
    auto store = engine::SqliteStore::open(file, log);
    for (const char* key :
         {"firstTime", "Menututorial", "Modetutorial", "Maptutorial", "Abouttutorial"})
        store->setInt(key, 1);
    store->setInt("Tutorial", 0);
    store->setInt("Stars", 100);
    store->flush();
}

struct ProgramRun {
    std::vector<json> stored;  // the "stored" object of every complete dump line, in order
    int status = 0;
    Clock::duration toFirstDump{};
    Clock::duration total{};
};

// Runs the program; kills it `after` its start (`early`) or its first dump, unless `after` is
// negative (then it runs to its end).
ProgramRun play(const std::vector<std::string>& args, bool early, std::chrono::microseconds after) {
    ProgramRun run;
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe";
        return run;
    }
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const auto started = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDERR_FILENO);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    const bool toEnd = after.count() < 0;
    auto deadline = toEnd   ? started + std::chrono::seconds(60)
                    : early ? started + after
                            : started + std::chrono::seconds(30);
    std::string partial;
    bool sawDump = false;
    char buffer[65536];
    auto feed = [&](std::string_view bytes) {
        partial.append(bytes);
        std::size_t start = 0;
        for (std::size_t end; (end = partial.find('\n', start)) != std::string::npos;
             start = end + 1)
            run.stored.push_back(json::parse(partial.substr(start, end - start)).at("stored"));
        partial.erase(0, start);
    };
    for (auto now = Clock::now(); now < deadline; now = Clock::now()) {
        pollfd p{out[0], POLLIN, 0};
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
        if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
        const ssize_t got = read(out[0], buffer, sizeof buffer);
        if (got <= 0) break;
        feed(std::string_view(buffer, static_cast<std::size_t>(got)));
        if (!sawDump && !run.stored.empty()) {
            sawDump = true;
            run.toFirstDump = Clock::now() - started;
            if (!toEnd && !early) deadline = Clock::now() + after;
        }
    }
    if (!toEnd) kill(child, SIGKILL);
    waitpid(child, &run.status, 0);
    for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;)
        feed(std::string_view(buffer, static_cast<std::size_t>(got)));
    close(out[0]);
    run.total = Clock::now() - started;
    return run;
}

// The store's entries as the dump writes them.
json entriesAsJson(engine::Store& store) {
    json all = json::object();
    for (const auto& [key, value] : store.entries())
        std::visit([&, &k = key](const auto& v) { all[k] = v; }, value);
    return all;
}

bool sameValue(const json& held, const json& expected) {
    if (held.is_number_float() && expected.is_number())
        return static_cast<float>(held.get<double>()) == static_cast<float>(expected.get<double>());
    return held == expected;
}

// Whether every key holds its value in state `a` or in the next state `b`: the store between two
// dumps, with the writes of that step done in part.
bool between(const json& held, const json& a, const json& b) {
    auto valueIn = [](const json& state, const std::string& key) {
        const auto it = state.find(key);
        return it == state.end() ? json() : *it;
    };
    std::vector<std::string> keys;
    for (const json* state : {&held, &a, &b})
        for (const auto& [key, _] : state->items())
            keys.push_back(key);
    for (const std::string& key : keys) {
        const json h = valueIn(held, key);
        if (!sameValue(h, valueIn(a, key)) && !sameValue(h, valueIn(b, key))) return false;
    }
    return true;
}

TEST(GameStoreUnderKill, EveryDumpedWriteSurvivesTwoHundredKillsOfTheHeadlessGame) {
    constexpr int kKills = 200;
    audiotest::ScratchDir scratch;
    // One short song, so the program starts in a blink and the kills land in the play.
    const fs::path songs = scratch / "assets" / "Songs";
    fs::create_directories(songs);
    ASSERT_TRUE(audiotest::writeSine(songs / "tone.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16,
                                     {.hz = 440, .rate = 8000, .channels = 1, .seconds = 20}));
    std::ofstream(songs / "tone.json") << R"({"name": "Tone", "audio": "tone.wav", "BPM": 120})";
    const fs::path script = scratch / "kill.txt";
    std::ofstream(script) << killScript();
    const fs::path data = scratch / "data";
    fs::create_directories(data);
    const std::vector<std::string> args = {
        VELMORA_BINARY,  "--headless", "--seed",      "7",        "--script",
        script.string(), "--data-dir", data.string(), "--assets", (scratch / "assets").string()};

    returningPlayer(data / "progress.db");
    json start;
    {
        engine::Log log;
        log.setEcho(false);
        start = entriesAsJson(*engine::SqliteStore::open(data / "progress.db", log));
    }
    const ProgramRun reference = play(args, false, std::chrono::microseconds(-1));
    ASSERT_TRUE(WIFEXITED(reference.status) && WEXITSTATUS(reference.status) == 0)
        << "the script does not run to its end (status " << reference.status << ")";
    ASSERT_GT(reference.stored.size(), 80u);
    for (const char* key :
         {"LastRewardTime", "unlock1", "unlockmode0", "TotalGames", "bestDistance"})
        ASSERT_TRUE(reference.stored.back().contains(key)) << "the script stores no " << key;
    std::set<int> balances;  // claimed, spent twice, and a star picked up in the run
    for (const json& state : reference.stored)
        balances.insert(state.value("Stars", -1));
    ASSERT_GE(balances.size(), 5u) << "the stars were not claimed, spent and picked up";
    // The states the store passes through: the returning player's, then each dump's.
    std::vector<json> states = {start};
    states.insert(states.end(), reference.stored.begin(), reference.stored.end());
    const auto bootUs =
        std::chrono::duration_cast<std::chrono::microseconds>(reference.toFirstDump);
    const auto playUs = std::chrono::duration_cast<std::chrono::microseconds>(
        reference.total - reference.toFirstDump);

    std::mt19937 random(20261224);
    int duringStartUp = 0, duringPlay = 0;
    int kills = 0;
    for (int attempt = 0; kills < kKills && attempt < 2 * kKills; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        for (const auto& entry : fs::directory_iterator(data))
            fs::remove_all(entry.path());
        returningPlayer(data / "progress.db");
        const bool early = random() % 5 == 0;
        // Within the play as the reference took it, which a later run may go through faster.
        const auto span = (early ? bootUs : playUs * 3 / 4).count() + 1;
        const auto after = std::chrono::microseconds(random() % static_cast<std::uint64_t>(span));
        const ProgramRun run = play(args, early, after);
        const bool killed = WIFSIGNALED(run.status) && WTERMSIG(run.status) == SIGKILL;
        ASSERT_TRUE(killed || (WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0))
            << "the program failed (status " << run.status << ")";
        // A run that ended before its kill is checked all the same, but is no kill.
        if (killed) ++kills;
        const std::size_t seen = run.stored.size();
        ASSERT_LE(seen, reference.stored.size());
        for (std::size_t i = 0; i < seen; ++i)
            ASSERT_EQ(run.stored[i], reference.stored[i]) << "dump " << i << " differs";
        if (killed) (seen == 0 ? duringStartUp : duringPlay) += 1;

        const fs::path file = data / "progress.db";
        if (fs::exists(file)) {
            std::string files;
            for (const auto& entry : fs::directory_iterator(data))
                files += " " + entry.path().filename().string() + ":" +
                         std::to_string(entry.is_regular_file() ? entry.file_size() : 0);
            ASSERT_EQ(testhelp::storeIntegrity(file), "ok") << "files:" << files;
        }
        engine::Log log;
        log.setEcho(false);
        auto store = engine::SqliteStore::open(file, log);
        ASSERT_EQ(log.count(engine::LogLevel::Error), 0u) << log.lines().front().text;
        const json held = entriesAsJson(*store);
        bool found = false;
        for (std::size_t j = seen; j < states.size() && !found; ++j)
            found = between(held, states[j], j + 1 < states.size() ? states[j + 1] : states[j]);
        ASSERT_TRUE(found) << "after " << seen << " dumps the store holds " << held.dump()
                           << "; the last dump said " << states[seen].dump();
    }
    RecordProperty("start_up_ms", static_cast<int>(bootUs.count() / 1000));
    RecordProperty("play_ms", static_cast<int>(playUs.count() / 1000));
    EXPECT_EQ(kills, kKills) << "too many runs ended before their kill";
    EXPECT_GT(duringPlay, kKills / 2) << duringStartUp << " kills before the first dump";
    EXPECT_GT(duringStartUp, 0);
}

}  // namespace
