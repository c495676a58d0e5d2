#pragma once
// The menu's song picker as scene objects: "<" and ">" buttons beside the song's name, and the
// song's tempo and length either side of its stars (the menu builds the name and the stars).

namespace engine {
class Engine;
class GameObject;
}  // namespace engine

namespace game {
class SongHolder;
}

namespace scenes {

// Under `menu`: the picker over the game's songs (the "Songs" library, and the holder's own song
// first when the library does not have it), wired to `holder`.
void buildSongPicker(engine::Engine& e, engine::GameObject& menu, game::SongHolder& holder);

}  // namespace scenes
