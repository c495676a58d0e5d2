#pragma once
// The layers of the game's objects, as the scenes assign them.

namespace layers {
constexpr int Default = 0;
constexpr int Ground = 8;
constexpr int Platform = 9;
constexpr int Player = 10;
constexpr int Pickup = 11;
}  // namespace layers
