#include "presentation/PowerUpBarPresenter.h"

#include "platform/engine/Engine.h"
#include "run/GameManager.h"

namespace game {

void PowerUpBarPresenter::onEnable() {
    elapsed_ = 0.0f;
    drained_ = false;
    if (engine::Image* f = fill.get()) f->setFillAmount(1.0f);
}

void PowerUpBarPresenter::update() {
    if (drained_) return;
    engine::Image* f = fill.get();
    if (!f) return;
    const engine::Animator* a = anim.get();
    const int value = a ? a->getInteger("PUvalue") : 0;
    if (!colors.empty())
        f->color = colors[value >= 0 && static_cast<std::size_t>(value) < colors.size()
                              ? static_cast<std::size_t>(value)
                              : 0];
    const GameManager* gm = GameManager::Instance();
    const float total = gm && gm->PowerUpTime > 0.0f ? gm->PowerUpTime : fallbackTime;
    // Game time, as the power-up's own end is: the bar empties as the power-up runs out.
    elapsed_ += engine().clock().deltaTime;
    const float left = 1.0f - elapsed_ / total;
    f->setFillAmount(left);
    drained_ = left <= 0.0f;
}

}  // namespace game
