/*
 * Merges mouse and finger events into a single pointer for the engine's touch router, converting
 * window positions to game positions on the way. Whichever device presses first owns the pointer,
 * recorded in mouseHeld_ or fingerHeld_, and the other's presses are ignored until it lets go.
 */
#include "desktop/InputRouter.h"

#include "desktop/Overlays.h"
#include "platform/engine/Engine.h"
#include "platform/engine/TouchRouter.h"

namespace desktop {

// The router sees the press first, and its answer decides whether the overlays hear of it too.
void InputRouter::press(engine::Vec2 at, engine::Engine& engine, Overlays* overlays) {
    const engine::TouchRouter::Target target = engine.touch().press(at);
    if (target.fullScreen && overlays)
        overlays->press(at, engine::Vec2(static_cast<float>(engine.screen().width),
                                         static_cast<float>(engine.screen().height)));
}

bool InputRouter::handle(const SDL_Event& ev, const ScreenMapping& mapping, engine::Engine& engine,
                         Overlays* overlays) {
    engine::TouchRouter& touch = engine.touch();
    switch (ev.type) {
        case SDL_MOUSEBUTTONDOWN:
            // SDL can also report a touch as a mouse event marked SDL_TOUCH_MOUSEID; taking both
            // would press twice for one touch.
            if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT ||
                fingerHeld_)
                return false;
            mouseHeld_ = true;
            press(mapping.toGame(static_cast<float>(ev.button.x), static_cast<float>(ev.button.y)),
                  engine, overlays);
            return true;
        case SDL_MOUSEMOTION:
            // Motion is passed on even with no button held.
            if (ev.motion.which == SDL_TOUCH_MOUSEID || fingerHeld_) return false;
            touch.move(
                mapping.toGame(static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y)));
            return true;
        case SDL_MOUSEBUTTONUP:
            // Only a press that was accepted can be released, so a click refused while a finger
            // was down has its release dropped too.
            if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT ||
                !mouseHeld_)
                return false;
            mouseHeld_ = false;
            touch.release(
                mapping.toGame(static_cast<float>(ev.button.x), static_cast<float>(ev.button.y)));
            return true;
        case SDL_FINGERDOWN:
            if (fingerHeld_ || mouseHeld_) return false;  // one pointer: the first finger
            fingerHeld_ = true;
            finger_ = ev.tfinger.fingerId;
            press(mapping.touchToGame(ev.tfinger.x, ev.tfinger.y), engine, overlays);
            return true;
        case SDL_FINGERMOTION:
            // A second finger's press was refused, so its id never matches finger_ and its
            // movement and lift cannot disturb the first one's drag.
            if (!fingerHeld_ || ev.tfinger.fingerId != finger_) return false;
            touch.move(mapping.touchToGame(ev.tfinger.x, ev.tfinger.y));
            return true;
        case SDL_FINGERUP:
            if (!fingerHeld_ || ev.tfinger.fingerId != finger_) return false;
            fingerHeld_ = false;
            touch.release(mapping.touchToGame(ev.tfinger.x, ev.tfinger.y));
            return true;
        default:
            return false;
    }
}

}  // namespace desktop
