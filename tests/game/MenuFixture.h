#pragma once
// The game scene's menu as a player meets it: the track demo scene (with the menu, its buttons
// and its controller) plus the interface manager that closes the menu, registered as scene 1 so
// that returning to the menu and restarting really reload it. The store, the analytics events,
// the opened addresses and the quit requests are the fixture's own; the ad coordinator is added
// only by the tests that want it, kept across loads as the start scene's is.

#include <gtest/gtest.h>

#include "GameFixture.h"

#include <string>
#include <string_view>
#include <vector>

#include "AdsKit.h"
#include "TrackFixture.h"
#include "audio/SoundManager.h"
#include "menu/SongHolder.h"
#include "menu/UIManager.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Store.h"
#include "platform/engine/Ui.h"
#include "platform/services/Analytics.h"
#include "platform/services/AppLifetime.h"
#include "platform/services/UrlOpener.h"
#include "run/GameManager.h"
#include "scenes/TrackDemoScene.h"
#include "services/_ads_manager.h"
#include "track/LevelGenerator.h"

class MenuFixture : public GameFixture<> {
  protected:
    MenuFixture() : GameFixture(99) {}

    game::SongRef song = makeSong(180.0f, 120, "Menu Song");
    bool testBuild = false;  // the scene of a test build (GameManager's isTestApp)
    game::SongHolder* menu = nullptr;
    game::GameManager* gm = nullptr;
    game::LevelGenerator* level = nullptr;
    game::UIManager* ui = nullptr;

    void SetUp() override {
        GameFixture::SetUp();
        store.setInt("firstTime", 1);  // past the first-run tutorial
        e.scenes().registerScene(1, "Game", [this](engine::Engine& en) {
            scenes::TrackDemoSettings s;
            s.song = song;
            s.gameMode = game::GameManager::gameMode;
            s.testBuild = testBuild;
            scenes::buildTrackDemoScene(en, s);
            buildInterface(en);
        });
    }

    // The part of the game interface the play action closes.
    static void buildInterface(engine::Engine& en) {
        engine::GameObject& menuObj = en.createObject("MainMenu");
        auto& anim = menuObj.addComponent<engine::Animator>();
        anim.declareTrigger("Close");
        engine::GameObject& gameUI = en.createObject("GameUI");
        gameUI.setActive(false);
        engine::GameObject& hud = en.createObject("HUDPanel");
        hud.setActive(false);
        auto& manager = en.createObject("UIManager").addComponent<game::UIManager>();
        manager.menuAnim = engine::Ref<engine::Animator>(anim);
        manager.gameUI = engine::ObjectRef(gameUI);
        manager.HUDPanel = engine::ObjectRef(hud);
        // The menu music, so that stopping it shows.
        if (engine::GameObject* music = en.find("MainMenuTrack"))
            music->getComponent<engine::AudioSource>()->clip =
                engine::AudioClip::lengthOnly("menu_music", 60.0f);
    }

    // Load the game scene and run the menu start; `settle` also runs the delayed Init.
    void open(bool settle = true) {
        e.scenes().loadNow(1);
        e.step(0.0f);
        refresh();
        if (settle) e.step(0.2f);
    }

    void refresh() {
        menu = game::SongHolder::Instance.get();
        gm = game::GameManager::Instance();
        level = game::LevelGenerator::Instance();
        ui = game::UIManager::Instance();
        ASSERT_NE(menu, nullptr);
        ASSERT_NE(gm, nullptr);
        ASSERT_NE(level, nullptr);
        ASSERT_NE(ui, nullptr);
    }

    // A reload of the game scene requested from inside a frame (Menu, Restart), and its start.
    void reload() {
        e.step(0.0f);  // the load happens at the end of this frame
        e.step(0.0f);  // the new scene's start hooks
        refresh();
    }

    // The ad coordinator as the start scene builds it, kept across loads, on fresh services.
    game::_ads_manager& withAds() { return buildCoordinator(e); }

    void click(std::string_view name) {
        EXPECT_EQ(engine::clickButton(e, name), engine::ClickResult::Clicked) << name;
    }

    static bool showing(const engine::ObjectRef& o) { return o && o->activeInHierarchy(); }
    static bool showingSelf(const engine::ObjectRef& o) { return o && o->activeSelf(); }
    static std::string textOf(const engine::Ref<engine::Text>& t) { return t ? t->text : "<none>"; }
    bool interactable(const engine::ObjectRef& o) const {
        return o && o->getComponent<engine::Button>()->interactable;
    }
    engine::GameObject& menuModel(int i) {
        return gm->MainMenuPlayers->transform().child(static_cast<std::size_t>(i))->gameObject();
    }
    // Which of the menu's character models show.
    std::vector<int> modelsShown() {
        std::vector<int> out;
        for (std::size_t i = 0; i < gm->MainMenuPlayers->transform().childCount(); ++i)
            if (menuModel(static_cast<int>(i)).activeSelf()) out.push_back(static_cast<int>(i));
        return out;
    }

    std::vector<std::string> names() const { return events.names(); }
    // The int value of an event's only parameter, checking its key.
    static std::int32_t onlyInt(const services::AnalyticsEvent& ev, std::string_view key) {
        EXPECT_EQ(ev.values.size(), 1u) << ev.name;
        if (ev.values.size() != 1) return -1;
        EXPECT_EQ(ev.values[0].key, key) << ev.name;
        const auto* v = std::get_if<std::int32_t>(&ev.values[0].value);
        EXPECT_NE(v, nullptr) << ev.name << " carries no integer";
        return v ? *v : -1;
    }
};
