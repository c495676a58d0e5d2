#pragma once
// The game-services client: sign-in of the local user, the leaderboard and achievement screens,
// and score reports to leaderboards. The program's client is simulated: sign-in succeeds or fails
// as GameServicesSimulation says, screens are recorded as shown until closed, and every report
// is kept in `leaderboards.db` in the data directory (in memory when there is none).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Log;
}

namespace services {

struct GameServicesConfiguration {
    bool savedGames = false;
    bool requestEmail = false;
};

class GameServicesClient {
  public:
    virtual ~GameServicesClient() = default;
    virtual GameServicesConfiguration defaultConfiguration() const { return {}; }
    virtual void setDebugLog(bool on) = 0;
    virtual void initialize(const GameServicesConfiguration& configuration) = 0;
    // Makes this client the app's social platform (socialPlatform()).
    virtual void activate() = 0;
    // Signs the local user in, with the sign-in screen unless silent; the callback gets the result.
    virtual void authenticate(bool silent, std::function<void(bool)> callback) = 0;
    virtual void signOut() = 0;
    virtual bool isAuthenticated() const = 0;
    virtual void showLeaderboards() = 0;
    virtual void showAchievements() = 0;
    virtual void reportScore(std::int64_t value, std::string_view leaderboardId,
                             std::function<void(bool)> callback) = 0;
};

// One report, as the leaderboards keep it.
struct ScoreReport {
    std::string leaderboardId;
    std::int64_t value;
};

// The program's client (the simulated one unless another is installed; null restores it).
GameServicesClient& gameServices();
void setGameServices(GameServicesClient* client);
// The client activated as the social platform, or null before any activation.
GameServicesClient* socialPlatform();

// Where the simulated client keeps its leaderboards: `leaderboards.db` in `dataDir`, or memory
// when `dataDir` is empty. A file that cannot be opened is reported in `log` and memory is used.
void openLeaderboards(const std::filesystem::path& dataDir, engine::Log* log);
// Every report kept, oldest first, and the best (highest) value of one leaderboard.
std::vector<ScoreReport> leaderboardReports();
std::int64_t bestScore(std::string_view leaderboardId, std::int64_t otherwise = 0);

inline constexpr std::string_view kLeaderboardsFileName = "leaderboards.db";

}  // namespace services
