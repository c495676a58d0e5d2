#include "services/SignInLabel.h"

#include "platform/services/GameServices.h"

namespace game {

namespace {

// A client that cannot say reads as signed out, as the coordinator's guards treat it.
bool signedIn() {
    try {
        return services::gameServices().isAuthenticated();
    } catch (...) {
        return false;
    }
}

}  // namespace

void SignInLabel::onStart() {
    update();
}

void SignInLabel::update() {
    const Shown now = signedIn() ? Shown::SignOut : Shown::SignIn;
    if (now == shown_) return;
    engine::Text* text = label.get();
    if (!text) return;
    shown_ = now;
    text->text = now == Shown::SignOut ? kSignOut : kSignIn;
}

}  // namespace game
