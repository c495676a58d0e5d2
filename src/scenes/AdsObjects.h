#pragma once
// The ads and services coordinator as the start scene holds it, with the values of its fields
// and the rewarded-video panel on a small canvas of its own, so the panel stays with the
// coordinator across scene loads.

namespace engine {
class Engine;
}
namespace game {
class _ads_manager;
}  // namespace game

namespace scenes {

// Names the tests and scripts reach the panel by.
inline constexpr const char* kRewardedPanelName = "RewardedPanel";
inline constexpr const char* kRewardedPanelCloseName = "CloseRewardedPanel";

// The coordinator object tree. When a coordinator already exists this copy removes itself at
// the end of the frame (moving the surviving banner to the bottom), as a reloaded scene's would.
game::_ads_manager& buildAdsObjects(engine::Engine& e);

}  // namespace scenes
