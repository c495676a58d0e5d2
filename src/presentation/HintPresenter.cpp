/*
 * Works out a text's alpha from the time since the hint was enabled, then switches the object off
 * when its time is up or the run starts. The alpha found at creation is the full strength that the
 * fades scale.
 */
#include "presentation/HintPresenter.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "run/GameManager.h"

namespace game {

void HintPresenter::onCreate() {
    if (engine::Text* t = text.get()) alpha_ = t->color.w;
}

void HintPresenter::onEnable() {
    shown_ = 0.0f;
    if (engine::Text* t = text.get()) t->color.w = 0.0f;
}

void HintPresenter::update() {
    // Interface time: the hints keep their pace in the tutorial's slow motion.
    shown_ += engine().clock().unscaledDeltaTime;
    float k = fadeTime > 0.0f ? std::min(1.0f, shown_ / fadeTime) : 1.0f;
    bool over = false;
    if (showFor > 0.0f) {
        const float left = showFor - shown_;
        // With the defaults, 2.85 s in leaves 0.15 s, so the alpha is at half.
        if (fadeTime > 0.0f && left < fadeTime) k = std::min(k, std::max(0.0f, left / fadeTime));
        over = left <= 0.0f;
    } else if (const GameManager* gm = GameManager::Instance()) {
        over = gm->gameState == GameState::Gameplay;
    }
    if (engine::Text* t = text.get()) t->color.w = alpha_ * k;
    if (over) {
        // Restores the full alpha that the fade had taken away.
        if (engine::Text* t = text.get()) t->color.w = alpha_;
        gameObject().setActive(false);
    }
}

}  // namespace game
