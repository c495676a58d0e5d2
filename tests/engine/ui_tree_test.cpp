// The interface of a frame, as the window draws it and every press is hit-tested against it:
// parents before children, top-level rectangles by sort order, hidden objects left out, and presses
// caught by the topmost picture or button, the click going to the nearest button at or above it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "helpers/QuietEngine.h"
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
    UiTreeTest() : e(testhelp::quietOptions()) {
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

// A panel that closes goes on being drawn for its fade, but only drawn: no press, no name.
TEST_F(UiTreeTest, AClosedPanelFadesOutDrawnOnlyAndIsThenGone) {
    calendar->setActive(false);
    GameObject& menu = *e.find("Menu");
    GameObject& sheet = rect(e, "Sheet", &menu, Vec2(0, 0), Vec2(400, 600));
    sheet.addComponent<engine::Image>();
    GameObject& done = rect(e, "Done", &sheet, Vec2(0, -200), Vec2(200, 80));
    done.addComponent<engine::Button>();
    rect(e, "DoneLabel", &done, Vec2(0), Vec2(180, 60)).addComponent<engine::Text>().text = "Done";
    rect(e, "Spare", &sheet, Vec2(0, 200), Vec2(100, 100)).setActive(false);
    tree.collect(e);
    EXPECT_EQ(hit(tree, Vec2(270, 280)), "Done");
    EXPECT_TRUE(tree.fading().empty());

    auto* r = sheet.getComponent<engine::UiRect>();
    r->fadeOut = 0.2f;
    sheet.setActive(false);
    r->closedAt = e.clock().unscaledTime;
    std::vector<float> alphas;
    for (int frame = 0; frame < 6; ++frame) {
        e.step(0.05f);
        tree.collect(e);
        EXPECT_EQ(tree.itemOf(done), nullptr);
        EXPECT_EQ(hit(tree, Vec2(270, 280)), "") << "a closed panel takes no press";
        if (tree.fading().empty()) break;
        std::vector<std::string> drawn;
        for (const engine::UiItem& i : tree.fading())
            drawn.push_back(i.object->name());
        EXPECT_EQ(drawn, (std::vector<std::string>{"Sheet", "Done", "DoneLabel"}));
        EXPECT_TRUE(tree.fading()[1].hasLabel) << "its own label, not its name";
        alphas.push_back(tree.fading()[0].alpha);
    }
    ASSERT_GE(alphas.size(), 3u);
    EXPECT_LT(alphas.size(), 5u) << "gone after its fade";
    for (std::size_t i = 1; i < alphas.size(); ++i)
        EXPECT_LT(alphas[i], alphas[i - 1]);
    EXPECT_GT(alphas.front(), 0.0f);
    EXPECT_LT(alphas.front(), 1.0f);

    // Opened again, it is part of the interface at once; closed without a fade, it is gone.
    sheet.setActive(true);
    tree.collect(e);
    EXPECT_EQ(hit(tree, Vec2(270, 280)), "Done");
    r->fadeOut = 0.0f;
    sheet.setActive(false);
    e.step(0.05f);
    tree.collect(e);
    EXPECT_TRUE(tree.fading().empty());
}

TEST_F(UiTreeTest, CollectingAgainStartsAfresh) {
    tree.collect(e);
    const std::size_t first = tree.items().size();
    tree.collect(e);
    EXPECT_EQ(tree.items().size(), first);
}

}  // namespace
}  // namespace enginetest
