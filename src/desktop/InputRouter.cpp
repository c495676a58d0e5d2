#include "desktop/InputRouter.h"

#include "platform/engine/Engine.h"

namespace desktop {

void InputRouter::press(engine::Vec2 at, const UiTree& tree, engine::Engine& engine) {
    engine.input().press(at);
    pressed_ = engine::Ref<engine::Button>(tree.buttonAt(at));
}

void InputRouter::release(engine::Vec2 at, const UiTree& tree, engine::Engine& engine) {
    engine.input().release(at);
    engine::Button* down = pressed_.get();
    pressed_ = nullptr;
    if (down && tree.buttonAt(at) == down) down->click();
}

bool InputRouter::handle(const SDL_Event& ev, const ScreenMapping& mapping, const UiTree& tree,
                         engine::Engine& engine) {
    switch (ev.type) {
        case SDL_MOUSEBUTTONDOWN:
            if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT ||
                fingerHeld_)
                return false;
            mouseHeld_ = true;
            press(mapping.toGame(static_cast<float>(ev.button.x), static_cast<float>(ev.button.y)),
                  tree, engine);
            return true;
        case SDL_MOUSEMOTION:
            if (ev.motion.which == SDL_TOUCH_MOUSEID || fingerHeld_) return false;
            engine.input().move(
                mapping.toGame(static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y)));
            return true;
        case SDL_MOUSEBUTTONUP:
            if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT ||
                !mouseHeld_)
                return false;
            mouseHeld_ = false;
            release(
                mapping.toGame(static_cast<float>(ev.button.x), static_cast<float>(ev.button.y)),
                tree, engine);
            return true;
        case SDL_FINGERDOWN:
            if (fingerHeld_ || mouseHeld_) return false;  // one pointer: the first finger
            fingerHeld_ = true;
            finger_ = ev.tfinger.fingerId;
            press(mapping.touchToGame(ev.tfinger.x, ev.tfinger.y), tree, engine);
            return true;
        case SDL_FINGERMOTION:
            if (!fingerHeld_ || ev.tfinger.fingerId != finger_) return false;
            engine.input().move(mapping.touchToGame(ev.tfinger.x, ev.tfinger.y));
            return true;
        case SDL_FINGERUP:
            if (!fingerHeld_ || ev.tfinger.fingerId != finger_) return false;
            fingerHeld_ = false;
            release(mapping.touchToGame(ev.tfinger.x, ev.tfinger.y), tree, engine);
            return true;
        default:
            return false;
    }
}

}  // namespace desktop
