#pragma once
// A whole run in the game scene's track and run objects: the scene is registered as scene 1 so
// that Menu() and Restart() really reload it, the store counts what is written and flushed, and
// the analytics events and opened addresses are recorded. The run is driven as a player would:
// the menu's mode and map choice, the first touch, landings at the end of each hop, misses, real
// frames of falling, and the operations the panel buttons are bound to.

#include <gtest/gtest.h>

#include "GameFixture.h"

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "AdsKit.h"
#include "TrackFixture.h"
#include "audio/SoundManager.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ParticleEffect.h"
#include "platform/engine/Store.h"
#include "platform/engine/Ui.h"
#include "platform/services/Analytics.h"
#include "platform/services/UrlOpener.h"
#include "player/Player.h"
#include "run/GameManager.h"
#include "scenes/TrackDemoScene.h"
#include "scenes/TrackTemplates.h"
#include "services/_ads_manager.h"
#include "track/LevelGenerator.h"

// A memory store that keeps a journal of every write ("set <key>") and flush ("flush").
class JournalStore final : public engine::Store {
  public:
    std::int32_t getInt(std::string_view key, std::int32_t fallback = 0) override {
        return inner_.getInt(key, fallback);
    }
    float getFloat(std::string_view key, float fallback = 0.0f) override {
        return inner_.getFloat(key, fallback);
    }
    std::string getString(std::string_view key, std::string_view fallback = {}) override {
        return inner_.getString(key, fallback);
    }
    void setInt(std::string_view key, std::int32_t value) override {
        note(key);
        inner_.setInt(key, value);
    }
    void setFloat(std::string_view key, float value) override {
        note(key);
        inner_.setFloat(key, value);
    }
    void setString(std::string_view key, std::string_view value) override {
        note(key);
        inner_.setString(key, value);
    }
    bool hasKey(std::string_view key) override { return inner_.hasKey(key); }
    void deleteKey(std::string_view key) override { inner_.deleteKey(key); }
    void deleteAll() override { inner_.deleteAll(); }
    engine::StoreEntries entries() override { return inner_.entries(); }
    void flush() override { journal.emplace_back("flush"); }

    int writes(std::string_view key) const {
        int n = 0;
        for (const std::string& line : journal)
            if (line.size() == key.size() + 4 && line.compare(4, std::string::npos, key) == 0) ++n;
        return n;
    }
    int flushes() const { return count("flush"); }
    // Lines after the last "flush" (what a power loss could still take).
    std::vector<std::string> unflushed() const {
        std::vector<std::string> out;
        for (const std::string& line : journal) {
            if (line == "flush")
                out.clear();
            else
                out.push_back(line);
        }
        return out;
    }

    std::vector<std::string> journal;

  private:
    void note(std::string_view key) { journal.push_back("set " + std::string(key)); }
    int count(std::string_view line) const {
        int n = 0;
        for (const std::string& l : journal)
            n += l == line ? 1 : 0;
        return n;
    }
    engine::MemoryStore inner_;
};

class RunFixture : public GameFixture<JournalStore> {
  protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    RunFixture() : GameFixture(4321) {}

    game::SongRef song = makeSong(180.0f, 120);  // platforms 5 apart, half a second a hop
    game::Player* player = nullptr;
    game::LevelGenerator* level = nullptr;
    game::GameManager* gm = nullptr;
    game::SoundManager* sound = nullptr;

    void SetUp() override {
        GameFixture::SetUp();
        // An installation that has had its first run; tests of the tutorial erase this.
        store.setInt("firstTime", 1);
        // The scene keeps the mode of the app, as the game scene does.
        e.scenes().registerScene(1, "Game", [this](engine::Engine& en) {
            scenes::TrackDemoSettings s;
            s.song = song;
            s.gameMode = game::GameManager::gameMode;
            scenes::buildTrackDemoScene(en, s);
        });
    }

    // Load the game scene in a mode and run its first frame (the start hooks).
    void open(int mode) {
        game::GameManager::gameMode = mode;
        e.scenes().loadNow(1);
        refresh();
        e.step(0.0f);
    }

    void refresh() {
        player = e.findFirst<game::Player>();
        level = game::LevelGenerator::Instance();
        gm = game::GameManager::Instance();
        sound = game::SoundManager::Instance();
        ASSERT_NE(player, nullptr);
        ASSERT_NE(level, nullptr);
        ASSERT_NE(gm, nullptr);
        ASSERT_NE(sound, nullptr);
    }

    // The ad coordinator as the start scene builds it, kept across loads, on fresh services.
    game::_ads_manager& withAds() { return buildCoordinator(e); }

    // The menu: the mode and the map chosen, the play action shows the run's counters and its
    // touch panel (both start hidden) and lays the track.
    void setUpRun(int mode, int map = 0) {
        gm->SelectMode(mode);
        gm->ActivateMap(map);
        if (engine::GameObject* counters = gm->PlayereScoreUI.get()) counters->setActive(true);
        if (engine::GameObject* touch = gm->PlayTouchPanel.get()) touch->setActive(true);
        level->StartWithSong();
    }

    // The first touch (or the play button after a revive): the player takes its two platforms.
    void touchToPlay() {
        gm->StartGame();
        for (int i = 0; i < 3 && !(player->platformA && player->platformB); ++i)
            e.step(0.0f);
        ASSERT_TRUE(player->platformA);
        ASSERT_TRUE(player->platformB);
    }

    void openAndPlay(int mode) {
        open(mode);
        setUpRun(mode);
        touchToPlay();
    }

    // The end of the hop with the character at world x; the frame runs the landing check.
    void arriveAt(float x) {
        putAtEndOfHop(*player, x);
        e.step(0.0f);
    }
    void landPerfect() { arriveAt(player->platformB->position().x); }
    // On the platform, but 1.5 beside its centre: landed, not perfect.
    void landOrdinary() {
        const float x = player->platformB->position().x;
        arriveAt(x > 0.0f ? x - 1.5f : x + 1.5f);
    }
    // 3 beside the platform, towards the centre line so the character stays within its bounds.
    void miss() {
        const float x = player->platformB->position().x;
        arriveAt(x > 0.0f ? x - 3.0f : x + 3.0f);
    }

    // A real hop: two quarter-second frames carry the player the 5 units to the next platform,
    // with the character steered onto it, `offset` beside its centre towards the centre line.
    void hop(float offset = 0.0f) {
        aim(offset);
        e.step(0.25f);
        aim(offset);
        e.step(0.25f);
    }
    // Steer onto the platform ahead, `offset` beside its centre towards the centre line.
    void aim(float offset = 0.0f) {
        const float x = player->platformB->position().x;
        player->turnAmount = x > 0.0f ? x - offset : x + offset;
    }

    // A pickup of the track's templates (0 star, 1 jetpack, 2 jump, 3 car) where the track would
    // put it: on a platform, by default the one the player stands on.
    engine::GameObject& placePickup(int entry, engine::Transform* platform = nullptr) {
        return e.instantiate(*scenes::pickupTemplate(entry),
                             platform ? platform : player->platformA.get());
    }
    // Move the character into the pickup's trigger and run the frame that sees the contact.
    void touch(engine::GameObject& pickup) {
        player->jumpingPart->setPosition(pickup.transform().position());
        e.step(0.0f);
    }

    // Real frames until `done` holds, at most `limit` seconds of frames; the game seconds it took,
    // or a negative number if it never held.
    template <class Done>
    float stepUntil(Done done, float limit) {
        const double start = e.clock().gameTime;
        for (int i = 0; i < static_cast<int>(limit * 60.0f); ++i) {
            e.step(kFrame);
            if (done()) return static_cast<float>(e.clock().gameTime - start);
        }
        return -1.0f;
    }
    // Physics carries the falling character down until the ground's contact plays its death.
    float fallToGround(float limit = 2.0f) {
        const std::uint32_t before = player->deathEffect->playCount();
        return stepUntil([&] { return player->deathEffect->playCount() != before; }, limit);
    }

    // Real frames with the character steered onto the platform ahead, as the autoplay does.
    void ride(float seconds) {
        const int frames = static_cast<int>(seconds * 60.0f + 0.5f);
        for (int i = 0; i < frames; ++i) {
            if (player->platformB) player->turnAmount = player->platformB->position().x;
            e.step(kFrame);
        }
    }

    // Real frames for a while of game time.
    void wait(float seconds) {
        const int frames = static_cast<int>(seconds * 60.0f + 0.5f);
        for (int i = 0; i < frames; ++i)
            e.step(kFrame);
    }

    engine::GameObject& panel() { return *gm->revivePanel; }
    engine::GameObject& panelChild(std::size_t i) {
        return panel().transform().child(i)->gameObject();
    }
    engine::GameObject& offer() { return panelChild(0); }
    engine::GameObject& result() { return panelChild(3); }
    bool showing(const engine::ObjectRef& o) const { return o && o->activeSelf(); }

    engine::Animator& characterAnim() {
        return *gm->PlayerMesh[0]->getComponentInChildren<engine::Animator>(true);
    }

    int countEvents(std::string_view name) const {
        int n = 0;
        for (const services::AnalyticsEvent& ev : events.events())
            n += ev.name == name ? 1 : 0;
        return n;
    }
    // The int value of an event's only parameter, checking its key.
    static std::int32_t onlyInt(const services::AnalyticsEvent& ev, std::string_view key) {
        EXPECT_EQ(ev.values.size(), 1u) << ev.name;
        if (ev.values.size() != 1) return -1;
        EXPECT_EQ(ev.values[0].key, key) << ev.name;
        const auto* v = std::get_if<std::int32_t>(&ev.values[0].value);
        EXPECT_NE(v, nullptr) << ev.name << " carries no integer";
        return v ? *v : -1;
    }

    int logCount(std::string_view text) {
        int n = 0;
        for (const engine::LogLine& l : e.log().lines())
            n += l.text == text ? 1 : 0;
        return n;
    }
};
