#pragma once
// The ids of the game's three leaderboards in the game-services configuration, and the names a
// player reads for them.

#include <string_view>

namespace game {

class LeaderboardIds {
  public:
    static constexpr const char* leaderboard_distance_mode = "velmora_distance_mode";
    static constexpr const char* leaderboard_time_trail = "velmora_time_trial";
    static constexpr const char* leaderboard_impossible_mode = "velmora_impossible_mode";

    // The board's name as the leaderboards screen shows it; an id the game does not know reads
    // as itself.
    static constexpr std::string_view readableName(std::string_view id) {
        if (id == leaderboard_distance_mode) return "Distance";
        if (id == leaderboard_time_trail) return "Time trial";
        if (id == leaderboard_impossible_mode) return "Impossible";
        return id;
    }
};

}  // namespace game
