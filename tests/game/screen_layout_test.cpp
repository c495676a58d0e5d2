// What a player sees on the 540 x 960 screen of the game scene: the menu without the run's
// counters, every control and text inside the screen and clear of the others, the panels over the
// menu's controls, and the revive offer and the result never shown together.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "helpers/QuietEngine.h"
#include "menu/SongHolder.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Ui.h"
#include "run/GameManager.h"
#include "scenes/GameScenes.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

bool isBelow(const engine::GameObject& o, const engine::GameObject& ancestor) {
    for (const engine::Transform* t = o.transform().parent(); t; t = t->parent())
        if (&t->gameObject() == &ancestor) return true;
    return false;
}

// A lock lies over the whole of its control, dimming it: it and what lies on the control are meant
// to be one over the other.
bool locks(const engine::GameObject& lock, const engine::GameObject& other) {
    const engine::Transform* control = lock.transform().parent();
    return lock.getComponent<engine::Button>() && control &&
           control->gameObject().getComponent<engine::Button>() &&
           isBelow(other, control->gameObject()) && !isBelow(other, lock);
}

float overlapArea(const engine::Rect& a, const engine::Rect& b) {
    const float w = std::min(a.max().x, b.max().x) - std::max(a.min.x, b.min.x);
    const float h = std::min(a.max().y, b.max().y) - std::max(a.min.y, b.min.y);
    return w > 0.0f && h > 0.0f ? w * h : 0.0f;
}

std::string describe(const engine::Rect& r) {
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on a chain of "(" + ... here.
    std::string s = "(";
    s += std::to_string(static_cast<int>(r.min.x));
    s += ", ";
    s += std::to_string(static_cast<int>(r.min.y));
    s += " ";
    s += std::to_string(static_cast<int>(r.size.x));
    s += "x";
    s += std::to_string(static_cast<int>(r.size.y));
    s += ")";
    return s;
}

class Layout : public ::testing::Test {
  protected:
    engine::Engine e{testhelp::quietOptions(11)};

    // What shows under `root`: the controls (buttons, but not the full-screen touch surfaces)
    // and the texts that say something.
    std::vector<const engine::GameObject*> shownParts(const engine::GameObject& root) {
        std::vector<const engine::GameObject*> out;
        const engine::Screen& s = e.screen();
        const float screenArea = static_cast<float>(s.width) * static_cast<float>(s.height);
        e.forEachObject([&](const engine::GameObject& o) {
            if (!o.activeInHierarchy() || (&o != &root && !isBelow(o, root))) return;
            const engine::UiRect* r = o.getComponent<engine::UiRect>();
            if (!r) return;
            const engine::Text* t = o.getComponent<engine::Text>();
            const bool control = o.getComponent<engine::Button>() != nullptr;
            const bool words = t && !t->text.empty();
            const engine::Rect box = r->screenRect();
            if (control && box.size.x * box.size.y >= 0.6f * screenArea) return;
            if (control || words) out.push_back(&o);
        });
        return out;
    }

    // Every part inside the screen, and no two parts over each other (a part and what lies on
    // it, such as a button's caption or a lock's price, are one thing).
    void expectTidy(const engine::GameObject& root) {
        const std::vector<const engine::GameObject*> parts = shownParts(root);
        ASSERT_FALSE(parts.empty()) << root.name() << " shows nothing";
        const engine::Screen& s = e.screen();
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const engine::GameObject& a = *parts[i];
            const engine::Rect ra = a.getComponent<engine::UiRect>()->screenRect();
            EXPECT_TRUE(ra.min.x >= -0.5f && ra.min.y >= -0.5f &&
                        ra.max().x <= static_cast<float>(s.width) + 0.5f &&
                        ra.max().y <= static_cast<float>(s.height) + 0.5f)
                << a.name() << " " << describe(ra) << " leaves the screen";
            for (std::size_t j = i + 1; j < parts.size(); ++j) {
                const engine::GameObject& b = *parts[j];
                if (isBelow(a, b) || isBelow(b, a) || locks(a, b) || locks(b, a)) continue;
                const engine::Rect rb = b.getComponent<engine::UiRect>()->screenRect();
                EXPECT_LT(overlapArea(ra, rb), 1.0f)
                    << a.name() << " " << describe(ra) << " lies over " << b.name() << " "
                    << describe(rb);
            }
        }
    }

    engine::GameObject& named(const char* name) {
        engine::GameObject* o = nullptr;
        e.forEachObject([&](engine::GameObject& each) {
            if (!o && each.name() == name) o = &each;
        });
        EXPECT_NE(o, nullptr) << name;
        return *o;
    }

    void settle() {
        for (int i = 0; i < 60; ++i)
            e.step(kFrame);
    }
};

class ScreenLayout : public Layout {
  protected:
    game::GameManager* gm = nullptr;
    game::SongHolder* menu = nullptr;

    void SetUp() override {
        e.store().setInt("firstTime", 1);  // no first-run cards over the menu
        scenes::registerGameScenes(e);
        e.scenes().loadNow(scenes::kGameSceneIndex);
        for (int i = 0; i < 3; ++i)
            e.step(kFrame);
        gm = game::GameManager::Instance();
        menu = e.findFirst<game::SongHolder>();
        ASSERT_NE(gm, nullptr);
        ASSERT_NE(menu, nullptr);
    }
};

// The week's calendar opens over the game scene's menu on a first start: all seven days in its
// view, none over the line under it or the claim button.
TEST_F(Layout, TheDailyCalendarShowsItsWeekClearOfItsButtons) {
    scenes::registerGameScenes(e);
    e.scenes().loadNow(scenes::kGameSceneIndex);
    for (int i = 0; i < 10; ++i)
        e.step(kFrame);
    engine::GameObject* calendar = e.find("DailyRewardsCanvas");
    ASSERT_NE(calendar, nullptr) << "the calendar opens on a first start";
    int days = 0;
    e.forEachObject([&](const engine::GameObject& o) {
        if (o.activeInHierarchy() && o.name() == "TextDay") ++days;
    });
    EXPECT_EQ(days, 7);
    expectTidy(*calendar);
}

TEST_F(ScreenLayout, TheMenuShowsNoRunCountersAndEveryPartHasItsOwnPlace) {
    ASSERT_TRUE(gm->PlayereScoreUI);
    EXPECT_FALSE(gm->PlayereScoreUI->activeInHierarchy()) << "the run's counters wait for play";
    EXPECT_FALSE(gm->PlayTouchPanel->activeInHierarchy());
    expectTidy(*e.find("Canvas"));
    expectTidy(menu->gameObject());
    // The title against the menu's own parts, which live under another root.
    const engine::Rect title = named("GameTitle").getComponent<engine::UiRect>()->screenRect();
    for (const engine::GameObject* part : shownParts(menu->gameObject()))
        EXPECT_LT(overlapArea(title, part->getComponent<engine::UiRect>()->screenRect()), 1.0f)
            << part->name() << " lies over the title";
}

TEST_F(ScreenLayout, TheRunsCountersShowOnlyWhileTheRunGoesOn) {
    menu->PlaySong();
    e.step(kFrame);
    ASSERT_TRUE(gm->PlayTouchPanel->activeInHierarchy()) << "the first touch must reach it";
    gm->StartGame();
    e.step(kFrame);
    EXPECT_TRUE(gm->scoreText->gameObject().activeInHierarchy());
    expectTidy(*gm->PlayereScoreUI);

    gm->PlayerFailed();
    settle();
    EXPECT_FALSE(gm->scoreText->gameObject().activeInHierarchy())
        << "the counters do not show over the revive offer";
}

// The panels a menu control opens lie over every control of the menu, and are tidy themselves.
TEST_F(ScreenLayout, APanelOverTheMenuComesAfterItsControls) {
    const char* const panels[] = {"CharacterShop", "SettingsPanel",   "MenuTutorial",
                                  "AboutUs",       "ModeTutorial",    "MapTutorialHolder",
                                  "PromoAd",       "CalibrationPanel"};
    const engine::Transform& holder = menu->transform();
    for (const char* name : panels) {
        SCOPED_TRACE(name);
        engine::GameObject& panel = named(name);
        ASSERT_EQ(panel.transform().parent(), &holder);
        std::size_t at = 0;
        for (std::size_t i = 0; i < holder.childCount(); ++i)
            if (holder.child(i) == &panel.transform()) at = i;
        for (std::size_t i = at + 1; i < holder.childCount(); ++i) {
            const engine::GameObject& later = holder.child(i)->gameObject();
            if (std::find(std::begin(panels), std::end(panels), later.name()) != std::end(panels))
                continue;  // one panel at a time
            EXPECT_EQ(later.getComponentInChildren<engine::Button>(true), nullptr)
                << later.name() << " would lie over the panel";
        }
        panel.setActive(true);
        e.step(kFrame);
        expectTidy(panel);
        panel.setActive(false);
    }
}

TEST_F(ScreenLayout, TheRunsOwnCardsAndPromptsAreTidy) {
    for (const char* name : {"RateUsPanel", "FirstRunTutorial", "ModeTutorial0", "ModeTutorial1",
                             "ModeTutorial2", "ModeTutorial3"}) {
        SCOPED_TRACE(name);
        engine::GameObject& card = named(name);
        card.setActive(true);
        expectTidy(card);
        card.setActive(false);
    }
}

TEST_F(ScreenLayout, TheOfferAndTheResultNeverShowTogether) {
    menu->PlaySong();
    gm->StartGame();
    e.step(kFrame);
    gm->PlayerFailed();
    settle();
    engine::GameObject& panel = *gm->revivePanel;
    engine::GameObject& offer = named("ReviveOffer");
    engine::GameObject& result = named("GameOverResult");
    ASSERT_TRUE(offer.activeInHierarchy());
    EXPECT_FALSE(result.activeInHierarchy());
    EXPECT_TRUE(named("ReviveTitle").activeInHierarchy());
    expectTidy(panel);

    gm->NoThanks();
    settle();
    ASSERT_TRUE(result.activeInHierarchy());
    EXPECT_FALSE(offer.activeInHierarchy());
    for (const char* offerText : {"ReviveTitle", "ReviveTimer"})
        EXPECT_FALSE(named(offerText).activeInHierarchy()) << offerText << " over the result";
    EXPECT_TRUE(gm->BestScoreValue->gameObject().activeInHierarchy()) << "the record shows";
    expectTidy(panel);
}

}  // namespace
