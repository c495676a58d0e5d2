#pragma once
// The start scene's loading screen. From the scene's start it asks the ads coordinator for an
// interstitial after 1 s and starts loading the game scene after 5 s, whatever the ad does; then
// it shows the load's progress on a bar and in percent until the load is done.

#include <memory>

#include "platform/engine/Behaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Scenes.h"
#include "platform/engine/Ui.h"

namespace game {

class LoadingScreen : public engine::Behaviour {
  public:
    std::shared_ptr<const engine::AsyncLoad> currentLoadingOperation;
    bool isLoading = false;
    engine::Ref<engine::Image> barFillRectTransform;
    engine::Ref<engine::Text> percentLoadedText;
    // The screen that Show reveals and Hide takes away. This behaviour sits on an object that
    // stays active, so its routines run from the scene's start while the screen is still hidden;
    // with none given, Show and Hide switch this behaviour's own object.
    engine::ObjectRef loadingScreenObject;

    void Show(std::shared_ptr<const engine::AsyncLoad> loadingOperation);
    void Hide();
    void SetProgress(float progress);

    engine::Routine WaitAndPrint(float waitTime);
    engine::Routine CallAd(float waitTime);

    void onStart() override;
    void update() override;

  private:
    engine::GameObject& screen();
};

}  // namespace game
