// A stand-in for the game's saving during play, for the kill test (tests/engine/store_crash_test):
// it opens the store, then makes progress writes the way the game does (counters read, changed
// and written in one step; records, unlocks, the reward day and its time; a flush now and then)
// until it is killed. Before each write it prints what it is about to write, and after the write
// has returned it prints that it has, each line in one write(2), so the killer knows exactly
// which writes had returned.
//
//   velmora_store_writer FILE FIRST_SEQUENCE_NUMBER SEED
//
// Lines: "open", "W <n> <key> i <int>" / "f <float bits>" / "s <text>" / "d" (deleted),
// "D <n>" (write n returned), "F <n>" (flush n returned).

#include <unistd.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "platform/engine/Log.h"
#include "platform/engine/SqliteStore.h"

namespace {

void say(const std::string& line) {
    const std::string text = line + "\n";
    if (::write(STDOUT_FILENO, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        std::_Exit(3);  // the reader is gone
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s FILE FIRST_SEQUENCE_NUMBER SEED\n", argv[0]);
        return 2;
    }
    engine::Log log;
    log.setCapacity(0);
    auto store = engine::SqliteStore::open(argv[1], log);
    say("open");
    std::uint64_t n = std::strtoull(argv[2], nullptr, 10);
    std::mt19937 random(static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 10)));
    auto pick = [&](int below) {
        return static_cast<int>(random() % static_cast<unsigned>(below));
    };

    // Bounded, so a writer that is never killed still ends (the test then fails).
    for (const std::uint64_t last = n + 200'000; n < last; ++n) {
        const std::string seq = std::to_string(n);
        switch (pick(10)) {
            case 0:
            case 1:
            case 2: {  // stars picked up
                const std::int32_t stars = store->getInt("Stars") + 1 + pick(3);
                say("W " + seq + " Stars i " + std::to_string(stars));
                store->setInt("Stars", stars);
                break;
            }
            case 3: {  // a run's record, kept only when beaten
                const std::string key = "BestScore" + std::to_string(pick(4));
                const std::int32_t best = store->getInt(key) + pick(50);
                say("W " + seq + " " + key + " i " + std::to_string(best));
                store->setInt(key, best);
                break;
            }
            case 4: {  // a character, mode or map bought
                const std::string key = "unlock" + std::to_string(pick(8));
                say("W " + seq + " " + key + " i 1");
                store->setInt(key, 1);
                break;
            }
            case 5: {  // the time trial's best time
                const float best = static_cast<float>(pick(100000)) / 64.0f;
                say("W " + seq + " bestTime f " +
                    std::to_string(std::bit_cast<std::uint32_t>(best)));
                store->setFloat("bestTime", best);
                break;
            }
            case 6: {  // a daily reward claimed: the day, then its time
                const std::int32_t day = (store->getInt("LastReward") + 1) % 7;
                say("W " + seq + " LastReward i " + std::to_string(day));
                store->setInt("LastReward", day);
                say("D " + seq);
                const std::string time = "2026-12-" + std::to_string(10 + pick(18)) + "T0" +
                                         std::to_string(pick(10)) + ":15:00.0000000+01:00#" + seq;
                say("W " + seq + " LastRewardTime s " + time);
                store->setString("LastRewardTime", time);
                break;
            }
            case 7: {  // a tutorial flag set and cleared again
                const std::string key = "tutorial" + std::to_string(pick(3));
                if (pick(2)) {
                    say("W " + seq + " " + key + " d");
                    store->deleteKey(key);
                } else {
                    say("W " + seq + " " + key + " i 1");
                    store->setInt(key, 1);
                }
                break;
            }
            case 8: {  // a long text, so some writes span pages
                const std::string text =
                    "note-" + seq + std::string(static_cast<std::size_t>(pick(6000)), 'x');
                say("W " + seq + " note s " + text);
                store->setString("note", text);
                break;
            }
            default:  // the end of a run
                store->flush();
                say("F " + seq);
                continue;
        }
        say("D " + seq);
    }
    return 0;
}
