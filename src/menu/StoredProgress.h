#pragma once
// The keys of the player's saved progress and the rules every feature shares: flags hold 1 and
// are tested by equality with 1; the two settings read as on when absent; stars change by
// reading, adding or subtracting and writing at once, and a spend tests the balance first.
// These exact keys (case-sensitive) are the saved-progress format: every build must read what
// the one before it wrote.

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {
class Store;
}

namespace game {

namespace StoredProgress {

inline constexpr std::string_view kStars = "Stars";
inline constexpr std::string_view kPlayer = "player";
inline constexpr std::string_view kMap = "map";
inline constexpr std::string_view kBestDistance = "bestDistance";
inline constexpr std::string_view kBestTime = "bestTime";
inline constexpr std::string_view kBestScore = "bestScore";
inline constexpr std::string_view kTotalGames = "TotalGames";
inline constexpr std::string_view kMenututorial = "Menututorial";
inline constexpr std::string_view kAbouttutorial = "Abouttutorial";
inline constexpr std::string_view kModetutorial = "Modetutorial";
inline constexpr std::string_view kMaptutorial = "Maptutorial";
inline constexpr std::string_view kFirstTime = "firstTime";
inline constexpr std::string_view kTutorial = "Tutorial";
inline constexpr std::string_view kSound = "Sound";
inline constexpr std::string_view kRate = "rate";
inline constexpr std::string_view kFRate = "fRate";
inline constexpr std::string_view kFShare = "fShare";
inline constexpr std::string_view kLastReward = "LastReward";
inline constexpr std::string_view kLastRewardTime = "LastRewardTime";
inline constexpr std::string_view kDebugTime = "DebugTime";
// The audio offset from calibration, whole milliseconds, 0 when absent; positive: the player
// hears late, so the song is played that much ahead. Read within ±500 (calibration/).
inline constexpr std::string_view kAudioOffsetMs = "audioOffsetMs";
// The song the menu's picker last chose, by its name (a bundled record's or an imported song's);
// absent, or naming a song no longer found, the menu starts on its default song.
inline constexpr std::string_view kSong = "song";
// The accessibility settings, flags that are off when absent (presentation/AccessibilityLook).
inline constexpr std::string_view kColorBlindSafe = "colorBlindSafe";
inline constexpr std::string_view kReducedMotion = "reducedMotion";
inline constexpr std::string_view kLargeText = "largeText";

// Composed keys: a fixed prefix and a non-negative number in plain decimal, nothing between.
std::string unlockKey(std::int32_t character);  // "unlock3": character 3 is owned
std::string unlockModeKey(std::int32_t mode);   // "unlockmode0" to "unlockmode2"
std::string unlockMapKey(std::int32_t map);     // "unlockmap0", "unlockmap1"
// A song's star record: the song's name followed by "Stars".
std::string songStarsKey(std::string_view songName);

// A flag is set only when it holds exactly 1; any other value, or none, is "not set".
bool isFlagSet(engine::Store& store, std::string_view key);
void setFlag(engine::Store& store, std::string_view key);

// "Sound" and "Tutorial": on when they hold 1, and when they are absent.
bool isSettingOn(engine::Store& store, std::string_view key);

std::int32_t stars(engine::Store& store);
// Writes the balance as it is given (a test build's opening balance).
void setStars(engine::Store& store, std::int32_t balance);
// Adds a non-negative amount to the balance and writes it at once; returns the new balance. The
// balance stops at the largest integer rather than wrapping round.
std::int32_t addStars(engine::Store& store, std::int32_t amount);
// Pays `price` when the balance covers it and returns true; otherwise (or for a negative price)
// changes nothing and returns false. The balance never goes below zero through a spend.
bool spendStars(engine::Store& store, std::int32_t price);

}  // namespace StoredProgress

}  // namespace game
