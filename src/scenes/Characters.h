#pragma once
// The characters of the carousel, by index: their names, how long a power-up lasts for each,
// and their looks, built from primitive shapes. The run's characters ride on the player's
// jumping part; the menu's models stand under MainMenuPlayers; both come from the same looks.

#include <array>

#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"

namespace engine {
class Engine;
}

namespace scenes {

struct CharacterStyle {
    const char* name;
    float powerUpTime;      // seconds, outside the impossible mode
    engine::Vec4 body;      // main colour
    engine::Vec4 trim;      // second colour
    engine::Vec4 barColor;  // the power-up bar while this character's power-up runs
};

// Character 3 is the one the seventh day of the daily-reward calendar gives.
inline constexpr std::array<CharacterStyle, 5> kCharacters{{
    {"Pip",
     5.0f,
     {1.00f, 0.55f, 0.15f, 1.0f},
     {1.00f, 1.00f, 1.00f, 1.0f},
     {1.0f, 0.6f, 0.2f, 1.0f}},
    {"Cubo",
     6.0f,
     {0.10f, 0.75f, 0.70f, 1.0f},
     {0.05f, 0.20f, 0.25f, 1.0f},
     {0.2f, 0.9f, 0.8f, 1.0f}},
    {"Sir Cone",
     7.0f,
     {0.55f, 0.30f, 0.90f, 1.0f},
     {0.85f, 0.85f, 0.95f, 1.0f},
     {0.7f, 0.4f, 1.0f, 1.0f}},
    {"Bolt",
     8.0f,
     {0.50f, 0.53f, 0.60f, 1.0f},  // a steel dark enough to stand out on the white slab
     {1.00f, 0.85f, 0.10f, 1.0f},
     {1.0f, 0.9f, 0.2f, 1.0f}},
    {"Nova",
     10.0f,
     {1.00f, 0.35f, 0.65f, 1.0f},
     {0.95f, 0.90f, 0.40f, 1.0f},
     {1.0f, 0.4f, 0.7f, 1.0f}},
}};

// How far apart two colours look: the red-weighted ("redmean") distance of their RGB, 0 for one
// colour, 3 from black to white.
float colourDistance(engine::Vec4 a, engine::Vec4 b);
// A character stands out on a platform when its body lies at least this far from every face it
// lands on, as each map's fog shows them (Pip on the old orange moving slab was 0.07 away, Bolt on
// the old teal top 0.75).
inline constexpr float kStandOut = 0.9f;

// A character's look under `parent`: a "Model" object whose children are its parts. The model
// is what the character's presentation moves.
engine::GameObject& buildCharacterModel(engine::Engine& e, engine::Transform* parent, int index);

// The run's character `index` under the jumping part: the look, its animator (the parameters
// the run rules set) and the behaviour that presents them.
engine::GameObject& buildRunCharacter(engine::Engine& e, engine::Transform& jumping, int index);

// The power-up gear of a character: the jetpack on its back and the springs of the jump boost,
// both hidden until a power-up switches them on; and the car the player rides in.
engine::GameObject& buildJetpack(engine::Engine& e, engine::Transform& character, int index);
engine::GameObject& buildJumpBoost(engine::Engine& e, engine::Transform& character, int index);
engine::GameObject& buildCar(engine::Engine& e, engine::Transform& jumping);

}  // namespace scenes
