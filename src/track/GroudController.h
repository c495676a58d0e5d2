#pragma once
// The endless ground strip: lays ground pieces ("rooms") ahead of its own object and removes
// those left far enough behind, four times a second of game time. It sits on an object that moves
// forward with the player, whose z is the reference point.

#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Template.h"

namespace game {

class GroudController : public engine::Behaviour {
  public:
    // Each has a child named "floor" whose local z scale is the piece's length.
    std::vector<engine::TemplateRef> availableRooms;
    // The pieces laid, in the order they were added; the scene may start it with pieces of its own.
    std::vector<engine::ObjectRef> currentRooms;
    float screenWidthInPoints = 0.0f;  // how far ahead pieces are laid and behind they are kept

    // Takes the look distance from the main camera and starts the room check.
    void onStart() override;
    // Removes the pieces behind, then lays one more piece if none begins beyond the look-ahead.
    void GenerateRoomIfRequired();
    // Lays one piece from a random template, starting where the farthest piece ends.
    void AddRoom(float farthestRoomEndZ);

  private:
    engine::Routine checkRooms();
    bool warnedNoRooms_ = false;
};

}  // namespace game
