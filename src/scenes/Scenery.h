#pragma once
// The world around the track: the three maps (each with its look, its far scenery and the
// dressing of the ground), the endless ground strip, and the spectrum bars that the beat
// detector drives. Values by map are listed in kMaps.

#include <array>

#include "platform/engine/Math.h"

namespace engine {
class Engine;
class GameObject;
}  // namespace engine

namespace game {
class GameManager;
}  // namespace game

namespace scenes {

struct MapStyle {
    const char* name;
    engine::Vec4 clear;  // the camera's clear colour (the sky)
    engine::Vec4 fog;
    float fogDensity;
    engine::Vec4 ground;
    engine::Vec4 groundEdge;
    engine::Vec4 scenery;
    engine::Vec4 sceneryAlt;
    engine::Vec4 backdrop;
    std::array<engine::Vec4, 4> beat;  // what the spectrum bars flash on the beat
};

inline constexpr std::array<MapStyle, 3> kMaps{{
    {"Neon Night",
     {0.03f, 0.02f, 0.09f, 1.0f},
     {0.14f, 0.05f, 0.24f, 1.0f},
     0.012f,
     {0.08f, 0.06f, 0.18f, 1.0f},
     {0.95f, 0.30f, 0.85f, 1.0f},
     {0.30f, 0.25f, 0.60f, 1.0f},
     {0.20f, 0.85f, 0.95f, 1.0f},
     {0.28f, 0.10f, 0.42f, 1.0f},
     {{{0.2f, 0.9f, 1.0f, 1.0f},
       {1.0f, 0.3f, 0.85f, 1.0f},
       {0.6f, 0.4f, 1.0f, 1.0f},
       {1.0f, 1.0f, 1.0f, 1.0f}}}},
    {"City",
     {0.55f, 0.72f, 0.92f, 1.0f},
     {0.78f, 0.82f, 0.90f, 1.0f},
     0.008f,
     {0.22f, 0.22f, 0.25f, 1.0f},
     {0.98f, 0.82f, 0.20f, 1.0f},
     {0.55f, 0.58f, 0.66f, 1.0f},
     {0.98f, 0.92f, 0.62f, 1.0f},
     {0.42f, 0.47f, 0.58f, 1.0f},
     {{{1.0f, 0.55f, 0.1f, 1.0f},
       {1.0f, 0.85f, 0.2f, 1.0f},
       {0.95f, 0.25f, 0.2f, 1.0f},
       {1.0f, 1.0f, 1.0f, 1.0f}}}},
    {"Jungle",
     {0.38f, 0.62f, 0.48f, 1.0f},
     {0.30f, 0.50f, 0.36f, 1.0f},
     0.018f,
     {0.26f, 0.44f, 0.16f, 1.0f},
     {0.46f, 0.30f, 0.15f, 1.0f},
     {0.14f, 0.55f, 0.20f, 1.0f},
     {0.42f, 0.26f, 0.12f, 1.0f},
     {0.20f, 0.36f, 0.30f, 1.0f},
     {{{0.6f, 1.0f, 0.2f, 1.0f},
       {1.0f, 0.9f, 0.3f, 1.0f},
       {0.2f, 0.8f, 0.7f, 1.0f},
       {1.0f, 1.0f, 1.0f, 1.0f}}}},
}};

// How far the ground strip reaches ahead of and behind the player (world units). The strip
// measures it from the main camera as twice its orthographic size times its aspect, so the
// game's perspective camera carries the matching orthographic size.
inline constexpr float kGroundReach = 70.0f;

// The maps' objects (GameManager::currentMap with each map's look, GameManager::maps with its
// far scenery riding along with `player`), the ground strip under `player`, and the spectrum
// bars with the beat detector on the song's audio source `track`.
void buildScenery(engine::Engine& e, game::GameManager& gm, engine::GameObject& player,
                  engine::GameObject& track);

}  // namespace scenes
