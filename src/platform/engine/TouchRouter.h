#pragma once
// One finger on the screen, as the window, the script runner and the autoplay bot all report it.
// Each press goes to exactly one thing: a cover the outside services show over the game, one
// control of the interface, or nothing of it — a bare touch the game's pointer sees (the
// steering's drag, the touch surface). A release over the control that took the press clicks
// it, as a tap does on a phone. The interface is hit-tested as it is at the press, so what a
// test presses is what a player would touch.

#include <string_view>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/ScreenCovers.h"
#include "platform/engine/UiTree.h"

namespace engine {

class TouchRouter {
  public:
    explicit TouchRouter(Engine& engine) : engine_(engine) {}

    // What a press at `at` lands on now. The item pointers stay valid until the next call.
    struct Target {
        std::string_view cover;  // non-empty: one of the services' covers takes it
        bool fullScreen = false;
        const UiItem* catcher = nullptr;
        Button* control = nullptr;

        bool covered() const { return !cover.empty(); }
    };
    Target targetAt(Vec2 at);
    // Collect the covers and the interface as they are now, then ask `targetIn` of several points.
    void refresh();
    Target targetIn(Vec2 at) const;

    // Whether a finger tapping the middle of a control's rectangle reaches it, against the covers
    // and the interface as last collected.
    struct Reach {
        enum class Kind { Reached, OffScreen, Covered } kind = Kind::Reached;
        Vec2 centre{0.0f, 0.0f};
        // What takes the tap instead: a cover's name, or the object of the control or picture
        // that catches it.
        std::string_view coveredBy;
    };
    Reach reach(const UiItem& control) const;

    // The pointer goes down at `at`. Unless a cover takes it, the game's pointer input gets the
    // press, carrying the control that took it.
    Target press(Vec2 at);
    void move(Vec2 at);
    // The pointer goes up at `at`; true when that clicked the control the press went to.
    bool release(Vec2 at);

    // The control under the held pointer (drawn pressed in), or null.
    const Button* pressedControl() const { return pressed_.get(); }

    // The services' covers; null: nothing covers the interface. Must outlive the engine's use.
    void setCovers(const ScreenCovers* covers) { source_ = covers; }
    // The covers (topmost first) and the interface as collected for the last hit-test.
    const std::vector<ScreenCover>& covers() const { return covers_; }
    const UiTree& tree() const { return tree_; }

  private:
    Engine& engine_;
    UiTree tree_;
    const ScreenCovers* source_ = nullptr;
    std::vector<ScreenCover> covers_;
    Ref<Button> pressed_;
    bool pressWentToCover_ = false;
};

}  // namespace engine
