// The interface of a frame, as the window draws it and every press is hit-tested against it:
// parents before children, top-level rectangles by sort order, hidden objects left out, and presses
// caught by the topmost picture or button, the click going to the nearest button at or above it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Ui.h"
#include "platform/engine/UiTree.h"

namespace enginetest {
namespace {

using engine::Engine;
using engine::GameObject;
using engine::Vec2;

GameObject& rect(Engine& e, const char* name, GameObject* parent, Vec2 at, Vec2 size) {
    GameObject& o = e.createObject(name, parent ? &parent->transform() : nullptr);
    auto& r = o.addComponent<engine::UiRect>();
    r.anchoredPosition = at;
    r.size = size;
    return o;
}

std::vector<std::string> names(const engine::UiTree& tree) {
    std::vector<std::string> out;
    for (const engine::UiItem& i : tree.items())
        out.push_back(i.object->name());
    return out;
}

std::string hit(const engine::UiTree& tree, Vec2 at) {
    const engine::Button* b = tree.buttonAt(at);
    return b ? b->gameObject().name() : "";
}

class UiTreeTest : public ::testing::Test {
  protected:
    UiTreeTest() : e(quiet()) {
        // A menu (a full-screen panel without a picture) with a play button holding a label; a
        // locked mode button under its lock picture; and a calendar created first but sorted on
        // top, which a full-screen picture makes block everything beneath it while it shows.
        calendar = &rect(e, "Calendar", nullptr, Vec2(0), Vec2(0));
        calendar->getComponent<engine::UiRect>()->stretch();
        calendar->getComponent<engine::UiRect>()->sortOrder = 10;
        calendar->addComponent<engine::Image>();
        rect(e, "Close", calendar, Vec2(200, 400), Vec2(60, 60)).addComponent<engine::Button>();

        GameObject& menu = rect(e, "Menu", nullptr, Vec2(0), Vec2(0));
        menu.getComponent<engine::UiRect>()->stretch();
        GameObject& play = rect(e, "Play", &menu, Vec2(0, -300), Vec2(260, 100));
        play.addComponent<engine::Button>();
        rect(e, "PlayLabel", &play, Vec2(0), Vec2(200, 60)).addComponent<engine::Text>().text =
            "Go";
        GameObject& mode = rect(e, "Mode", &menu, Vec2(0, 0), Vec2(120, 80));
        mode.addComponent<engine::Button>();
        rect(e, "ModeLock", &mode, Vec2(0), Vec2(120, 80)).addComponent<engine::Image>();
        GameObject& hidden = rect(e, "Hidden", &menu, Vec2(0, 200), Vec2(100, 100));
        hidden.addComponent<engine::Button>();
        hidden.setActive(false);
        // A 3D object in between has no rectangle: it is not part of the interface.
        e.createObject("Platform");
    }

    static engine::EngineOptions quiet() {
        engine::EngineOptions o;
        o.echoLog = false;
        return o;
    }

    Engine e;
    GameObject* calendar = nullptr;
    engine::UiTree tree;
};

TEST_F(UiTreeTest, DrawsParentsFirstAndSortedTopLevelsLast) {
    tree.collect(e);
    EXPECT_EQ(names(tree), (std::vector<std::string>{"Menu", "Play", "PlayLabel", "Mode",
                                                     "ModeLock", "Calendar", "Close"}));
    const engine::UiItem& play = tree.items()[1];
    EXPECT_FLOAT_EQ(play.rect.min.x, 270.0f - 130.0f);
    EXPECT_FLOAT_EQ(play.rect.min.y, 480.0f - 300.0f - 50.0f);
    EXPECT_TRUE(play.hasLabel);
    EXPECT_FALSE(tree.items()[3].hasLabel);
}

TEST_F(UiTreeTest, TheTopmostPictureOrButtonCatchesThePress) {
    tree.collect(e);
    // The calendar's picture covers the whole screen: only its own button can be pressed.
    EXPECT_EQ(hit(tree, Vec2(270, 180)), "");
    EXPECT_EQ(hit(tree, Vec2(470, 880)), "Close");

    calendar->setActive(false);
    tree.collect(e);
    EXPECT_EQ(hit(tree, Vec2(270, 180)), "Play");  // on the button
    EXPECT_EQ(hit(tree, Vec2(270, 200)), "Play");  // on its label, which is not a target
    EXPECT_EQ(hit(tree, Vec2(270, 480)), "Mode");  // the lock picture passes it to its button
    EXPECT_EQ(hit(tree, Vec2(270, 680)), "");      // where the hidden button would be
    EXPECT_EQ(hit(tree, Vec2(20, 20)), "");        // the menu panel has no picture
}

TEST_F(UiTreeTest, FollowsTheScreenSize) {
    e.screen() = engine::Screen{1080, 960};
    calendar->setActive(false);
    tree.collect(e);
    EXPECT_EQ(hit(tree, Vec2(540, 180)), "Play");
    EXPECT_EQ(hit(tree, Vec2(270, 180)), "");
}

TEST_F(UiTreeTest, CollectingAgainStartsAfresh) {
    tree.collect(e);
    const std::size_t first = tree.items().size();
    tree.collect(e);
    EXPECT_EQ(tree.items().size(), first);
}

}  // namespace
}  // namespace enginetest
