/*
 * Starts two timed routines together: after 1 s one asks the ads manager for an ad, and after 5 s
 * the other begins loading scene 1 and shows the screen. From then on `update` passes the load's
 * progress to the bar and the text, and hides the screen once the load is done. `Show` and `Hide`
 * set and clear `isLoading` and the load together.
 */
#include "menu/LoadingScreen.h"

#include <utility>

#include "menu/NumberText.h"
#include "platform/engine/Engine.h"
#include "services/_ads_manager.h"

namespace game {

namespace {
constexpr int kGameScene = 1;
}

void LoadingScreen::onStart() {
    startRoutine(WaitAndPrint(5.0f));
    startRoutine(CallAd(1.0f));
}

void LoadingScreen::update() {
    if (!isLoading) return;
    if (!currentLoadingOperation) {  // shown without a load: nothing will ever finish
        Hide();
        return;
    }
    SetProgress(currentLoadingOperation->progress());
    if (currentLoadingOperation->isDone()) Hide();
}

engine::Routine LoadingScreen::WaitAndPrint(float waitTime) {
    co_await engine::WaitSeconds{waitTime};
    Show(engine().scenes().loadSceneAsync(kGameScene));
}

engine::Routine LoadingScreen::CallAd(float waitTime) {
    co_await engine::WaitSeconds{waitTime};
    if (_ads_manager* ads = _ads_manager::instance.get()) ads->Comp_ad();
}

void LoadingScreen::Show(std::shared_ptr<const engine::AsyncLoad> loadingOperation) {
    screen().setActive(true);
    currentLoadingOperation = std::move(loadingOperation);
    SetProgress(0.0f);
    isLoading = true;
}

void LoadingScreen::Hide() {
    screen().setActive(false);
    isLoading = false;
    currentLoadingOperation.reset();
}

void LoadingScreen::SetProgress(float progress) {
    // The bar and the text are each optional.
    if (barFillRectTransform) barFillRectTransform->setFillAmount(progress);
    if (percentLoadedText) percentLoadedText->text = NumberText::percent(progress);
}

engine::GameObject& LoadingScreen::screen() {
    engine::GameObject* o = loadingScreenObject.get();
    // Without a screen object of its own, the component shows and hides the object it sits on.
    return o ? *o : gameObject();
}

}  // namespace game
