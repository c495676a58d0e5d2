/*
 * Maps keys to actions and carries them out as presses, moves and releases on the engine's touch
 * router. Tab focus and the choice of a main button both work from lists of reachable controls,
 * rebuilt from the router's tree whenever a target is needed. Steering is a drag that spans
 * several calls: a key down starts it at at_, the per-frame step moves it, and the last steering
 * key up releases it. Since the router has one pointer, taps are held off or the drag is ended
 * first.
 */
#include "desktop/KeyboardControl.h"

#include <algorithm>
#include <array>
#include <string_view>

#include <SDL_keycode.h>

#include "platform/engine/Engine.h"
#include "platform/engine/TouchRouter.h"
#include "platform/engine/Ui.h"
#include "platform/engine/UiTree.h"

namespace desktop {

namespace {

// The buttons that carry a screen on, most wanted first: what Space taps when nothing has been
// focused with Tab (PLAY in the menu, "Play" after a revive, the first touch of a run, ...).
constexpr std::array<std::string_view, 14> kMainButtons = {
    "PlaySongButton",  "PlayButton",           "PlayTouchPanel",       "RestartButton",
    "ButtonClaim",     "ButtonCloseReward",    "CloseRewardedPanel",   "SelectButton",
    "BuyButton",       "MenuTutorialContinue", "ModeTutorialContinue", "MapTutorialContinue",
    "AboutUsContinue", "RateButton",
};

// The ways back from a panel or a card, which Esc taps (the topmost one showing).
constexpr std::array<std::string_view, 16> kBackButtons = {
    "ButtonCloseWindow", "ButtonClose",     "ButtonCloseReward",      "CloseRewardedPanel",
    "PromoCloseButton",  "RateLaterButton", "CharacterTutorialClose", "FirstRunTutorialClose",
    "ModeCardClose0",    "ModeCardClose1",  "ModeCardClose2",         "ModeCardClose3",
    "ShopBackButton",    "CalibrationBack", "SettingsCloseButton",    "AccessibilityClose",
};

template <std::size_t N>
bool listed(const std::array<std::string_view, N>& names, const engine::Button& b) {
    return std::find(names.begin(), names.end(), b.gameObject().name()) != names.end();
}

// A bare button over most of the screen is a touch surface (the tap that starts a run), as the
// window draws it: nothing to show a focus on.
bool isTouchSurface(const engine::UiItem& item, const engine::Engine& e) {
    const float screenArea =
        static_cast<float>(e.screen().width) * static_cast<float>(e.screen().height);
    // On a 1000 by 2000 screen the limit is 1,200,000 square pixels, so a 1000 by 1300 button
    // without an image counts as a touch surface, and one with an image does not.
    return !item.image && item.rect.size.x * item.rect.size.y >= 0.6f * screenArea;
}

}  // namespace

KeyAction keyAction(int keycode, bool shift) {
    switch (keycode) {
        case SDLK_LEFT:
        case SDLK_a:
            return KeyAction::SteerLeft;
        case SDLK_RIGHT:
        case SDLK_d:
            return KeyAction::SteerRight;
        case SDLK_SPACE:
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return KeyAction::Press;
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return KeyAction::Back;
        case SDLK_TAB:
            return shift ? KeyAction::FocusPrevious : KeyAction::FocusNext;
        default:
            return KeyAction::None;
    }
}

bool tapControl(engine::Engine& e, const engine::Button& b) {
    if (!b.interactable) return false;
    engine::TouchRouter& touch = e.touch();
    // The tree must be current before the lookup, since the control may have moved or been covered
    // since the last refresh.
    touch.refresh();
    const engine::UiItem* item = touch.tree().itemOf(b.gameObject());
    if (!item) return false;
    const engine::TouchRouter::Reach reach = touch.reach(*item);
    if (reach.kind != engine::TouchRouter::Reach::Kind::Reached) return false;
    touch.press(reach.centre);
    return touch.release(reach.centre);
}

// Fills both lists in the tree's order, which the other methods rely on: the back of order_ is the
// topmost control. Touch surfaces go into reachable_ alone, so they can be the main button but
// cannot take Tab focus.
void KeyboardControl::collect(engine::Engine& e) {
    order_.clear();
    reachable_.clear();
    engine::TouchRouter& touch = e.touch();
    touch.refresh();
    for (const engine::UiItem& item : touch.tree().items()) {
        if (!item.button || !item.button->interactable) continue;
        if (touch.reach(item).kind != engine::TouchRouter::Reach::Kind::Reached) continue;
        reachable_.push_back(item.button);
        if (!isTouchSurface(item, e)) order_.push_back(item.button);
    }
}

const engine::Button* KeyboardControl::mainButton() const {
    // Names are the outer loop, so an earlier name wins over a later one wherever their buttons
    // lie in the tree.
    for (std::string_view name : kMainButtons)
        for (const engine::Button* b : reachable_)
            if (b->gameObject().name() == name) return b;
    // Otherwise the topmost control, which sits on the panel opened last.
    return order_.empty() ? nullptr : order_.back();
}

const engine::Button* KeyboardControl::target(engine::Engine& e) {
    collect(e);
    if (const engine::Button* f = focused_.get())
        if (std::find(order_.begin(), order_.end(), f) != order_.end()) return f;
    // A focus that can no longer be reached is dropped for good; it does not come back if its
    // button shows again.
    focused_ = nullptr;
    return mainButton();
}

const engine::Button* KeyboardControl::shownTarget(engine::Engine& e, double now) {
    // A negative shownAt_ forces a fresh look, and so does a clock that has gone backwards, which
    // would otherwise hold the old answer until it caught up.
    if (shownAt_ < 0.0 || now - shownAt_ >= 0.1 || now < shownAt_) {
        shownAt_ = now;
        shown_ = engine::Ref<engine::Button>(const_cast<engine::Button*>(target(e)));
    }
    return shown_.get();
}

// Steps from the current target, so with nothing focused the first Tab moves on from the main
// button. Adding n keeps the index positive when going back: with four controls, index 0 and step
// -1 give 3. If the target is not in order_, as with a touch surface, Tab starts at the first
// control and Shift+Tab at the last.
void KeyboardControl::moveFocus(engine::Engine& e, int step) {
    const engine::Button* from = target(e);
    if (order_.empty()) return;
    const auto at = std::find(order_.begin(), order_.end(), from);
    const int n = static_cast<int>(order_.size());
    int i = 0;
    if (at != order_.end())
        i = (static_cast<int>(at - order_.begin()) + step + n) % n;
    else if (step < 0)
        i = n - 1;
    focused_ = engine::Ref<engine::Button>(const_cast<engine::Button*>(order_[i]));
}

void KeyboardControl::keyDown(KeyAction action, engine::Engine& e) {
    // Any key may change the target, so the next shownTarget must look again.
    shownAt_ = -1.0;
    switch (action) {
        case KeyAction::SteerLeft:
        case KeyAction::SteerRight: {
            (action == KeyAction::SteerLeft ? left_ : right_) = true;
            // The drag is already under way; the second key only sets its flag, which beforeFrame
            // weighs against the first.
            if (dragging_) return;
            const engine::Screen& s = e.screen();
            const engine::Vec2 spot(static_cast<float>(s.width) * 0.5f,
                                    static_cast<float>(s.height) * kSteerHeight);
            // As the bot does: a drag begins on the bare game or on the touch surface that starts
            // a run, never on a button it would click on release.
            engine::TouchRouter& touch = e.touch();
            const engine::TouchRouter::Target there = touch.targetAt(spot);
            if (there.covered()) return;
            if (there.control) {
                const engine::UiItem* item = touch.tree().itemOf(there.control->gameObject());
                if (!item || !isTouchSurface(*item, e)) return;
            }
            touch.press(spot);
            dragging_ = true;
            at_ = spot;
            return;
        }
        case KeyAction::Press:
            // A tap would press and release the same pointer that the steering drag is holding.
            if (dragging_) return;
            if (const engine::Button* b = target(e)) tapControl(e, *b);
            return;
        case KeyAction::FocusNext:
            moveFocus(e, 1);
            return;
        case KeyAction::FocusPrevious:
            moveFocus(e, -1);
            return;
        case KeyAction::Back:
        case KeyAction::None:
            return;
    }
}

void KeyboardControl::keyUp(KeyAction action, engine::Engine& e) {
    if (action == KeyAction::SteerLeft) left_ = false;
    if (action == KeyAction::SteerRight) right_ = false;
    // Letting go of one of two held keys keeps the drag alive in the other's direction; the
    // pointer lifts at its last position once both are up.
    if (dragging_ && !left_ && !right_) {
        dragging_ = false;
        e.touch().release(at_);
    }
}

bool KeyboardControl::back(engine::Engine& e) {
    shownAt_ = -1.0;
    releaseAll(e);  // a tap is a fresh touch
    collect(e);
    // Walking backwards finds the topmost way back first. Only that one is tried, and the result
    // says whether the tap clicked, not merely whether a button was found.
    for (auto it = order_.rbegin(); it != order_.rend(); ++it)
        if (listed(kBackButtons, **it)) return tapControl(e, **it);
    return false;
}

void KeyboardControl::releaseAll(engine::Engine& e) {
    left_ = right_ = false;
    if (dragging_) {
        dragging_ = false;
        e.touch().release(at_);
    }
}

void KeyboardControl::beforeFrame(engine::Engine& e, float realDelta) {
    if (!dragging_) return;
    // Both keys held cancel out, leaving the pointer pressed where it is.
    const float dir = (right_ ? 1.0f : 0.0f) - (left_ ? 1.0f : 0.0f);
    if (dir == 0.0f) return;
    // A frame of 0.016 seconds moves the drag 11.2 pixels; the clamp stops it at the screen's
    // sides.
    at_.x = std::clamp(at_.x + dir * kSteerSpeed * realDelta, 0.0f,
                       static_cast<float>(e.screen().width));
    e.touch().move(at_);
}

}  // namespace desktop
