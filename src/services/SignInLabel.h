#pragma once
// The words on the menu's sign-in button follow the game-services state: "Sign out" while the
// player is signed in (the button then signs out), "Sign in" otherwise. The state changes on its
// own (the sign-in a few seconds after the start, a sign-in screen's answer), so the label looks
// each frame and rewrites its text only when the state has changed.

#include "platform/engine/Behaviour.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Ui.h"

namespace game {

class SignInLabel : public engine::Behaviour {
  public:
    engine::Ref<engine::Text> label;

    static constexpr const char* kSignIn = "Sign in";
    static constexpr const char* kSignOut = "Sign out";

    void onStart() override;
    void update() override;

  private:
    enum class Shown { Nothing, SignIn, SignOut };
    Shown shown_ = Shown::Nothing;
};

}  // namespace game
