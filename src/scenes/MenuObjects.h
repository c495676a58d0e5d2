#pragma once
// The main menu of the game scene: its controller (SongHolder) and everything it shows and
// switches: the song, the star balance and records, the character carousel and shop, the mode
// and map buttons with their locks, the four paged tutorials, the character tutorial, the
// promotion panel and the service buttons. The menu's character models go under the run
// manager's MainMenuPlayers, one per character of the run.

#include "audio/Song.h"

namespace engine {
class Engine;
}

namespace game {
class GameManager;
class SongHolder;
}  // namespace game

namespace scenes {

// `song` is the song the play button starts a run with.
game::SongHolder& buildMenuObjects(engine::Engine& e, game::GameManager& gm,
                                   const game::SongRef& song);

}  // namespace scenes
