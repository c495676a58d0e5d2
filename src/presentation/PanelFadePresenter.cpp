#include "presentation/PanelFadePresenter.h"

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ui.h"
#include "presentation/Easing.h"

namespace game {

void PanelFadePresenter::onEnable() {
    left_ = instant ? 0.0f : fadeTime;
    write();
    if (engine::UiRect* r = gameObject().getComponent<engine::UiRect>()) r->closedAt = -1.0;
}

void PanelFadePresenter::onDisable() {
    engine::UiRect* r = gameObject().getComponent<engine::UiRect>();
    if (!r) return;
    r->fadeOut = instant ? 0.0f : fadeTime;
    r->closedAt = engine().clock().unscaledTime;
}

void PanelFadePresenter::update() {
    if (atRest()) return;
    if (instant) left_ = 0.0f;
    presentation::countDown(left_, engine().clock().unscaledDeltaTime);
    write();
}

void PanelFadePresenter::write() {
    if (engine::UiRect* r = gameObject().getComponent<engine::UiRect>())
        r->alpha = presentation::easeOut(presentation::doneOf(left_, fadeTime));
}

namespace presentation {
void fadeInOnOpen(engine::GameObject& panel) {
    if (!panel.getComponent<PanelFadePresenter>()) panel.addComponent<PanelFadePresenter>();
}
}  // namespace presentation

}  // namespace game
