#pragma once
// The ids of the game's three leaderboards in the game-services configuration.

class LeaderboardIds {
  public:
    static constexpr const char* leaderboard_distance_mode = "velmora_distance_mode";
    static constexpr const char* leaderboard_time_trail = "velmora_time_trial";
    static constexpr const char* leaderboard_impossible_mode = "velmora_impossible_mode";
};
