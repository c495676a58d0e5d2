/*
 * Lays platforms one beat of travel apart along z and keeps a sliding window of them.
 * StartWithSong fills the window; after that, GetNextPlatform retires the oldest platform and lays
 * a new one at the far end. Reposition places each platform and moves lastPlatformZ on, so that
 * field holds the spot for the next one. Once a song's worth has been laid, IncreaseDificulty
 * opens a gap and marks the next platform as a new start.
 */
#include "track/LevelGenerator.h"

#include <string>

#include "platform/engine/Animator.h"
#include "platform/engine/Engine.h"
#include "player/Player.h"
#include "run/GameManager.h"
#include "run/TutorialSlowMotion.h"
#include "track/Pool.h"

namespace game {

int LevelGenerator::beatPerSong() const {
    return currentSong ? currentSong->beatCount() : 0;
}

float LevelGenerator::distanceBetweenPlatforms() const {
    const int beats = beatPerSong();
    if (beats <= 0) return 0.0f;  // no playable song: StartWithSong refuses to lay a track
    // Without a player the speed is taken as 10; at 120 BPM a hop is then 60 / 120 * 10 = 5 units.
    const float s = player ? player->speed : 10.0f;
    // One beat of travel, as TimeFromBeat counts beats. The clip's length over the truncated beat
    // count would make every hop a little longer than a beat on a song that is not whole beats,
    // and the hops would fall behind the music over the pass.
    return (60.0f / static_cast<float>(currentSong->BPM)) * s;
}

void LevelGenerator::StartWithSong() {
    std::string why;
    if (!currentSong) {
        engine().log().error("[LevelGenerator] No song is set: the track is not laid");
        return;
    }
    if (!currentSong->isPlayable(&why)) {
        engine().log().error("[LevelGenerator] Cannot lay the track: " + why);
        return;
    }
    if (!platformPool || !movingPlatformPool) {
        engine().log().error(
            "[LevelGenerator] The platform pools are not set: the track is not laid");
        return;
    }
    // GetNextPlatform reads entry 2 and refuses a shorter list.
    if (platformsDrawn < 3) {
        engine().log().error("[LevelGenerator] platformsDrawn must be at least 3; using 3");
        platformsDrawn = 3;
    }
    platformList.reserve(static_cast<std::size_t>(platformsDrawn) + 1);
    platformCount = 0;
    for (int i = 0; i < platformsDrawn; ++i) {
        engine::GameObject* item = platformPool->GetItem();
        if (!item) return;
        Reposition(*item, platformCount);
        platformList.emplace_back(*item);
        ++platformCount;
        ++platformsPassed;
    }
}

void LevelGenerator::Reposition(engine::GameObject& platform, int id) {
    // The first four platforms stay centred. posX outlives the call because SpawnHurdles picks its
    // side from it.
    posX = id < 4 ? 0.0f : engine().random().range(-levelWidth, levelWidth);
    if (inTutorialSlowMotion(engine().clock())) {
        if (id == 4) posX = 2.5f;
        if (id == 5) posX = -2.5f;
        if (id == 6) posX = 0.0f;
    }
    engine::Transform& t = platform.transform();
    t.setPosition(engine::Vec3(posX, t.position().y, lastPlatformZ));
    if (!platform.compareTag("Moving"))
        t.setLocalEulerAngles(
            engine::Vec3(0.0f, static_cast<float>(engine().random().range(0, 360)), 0.0f));
    lastPlatformZ += distanceBetweenPlatforms();
}

engine::Transform* LevelGenerator::GetNextPlatform() {
    if (platformList.size() < 3) {
        engine().log().error("[LevelGenerator] GetNextPlatform needs a laid track");
        return nullptr;
    }
    // Taken before the erase below: from A, B, C, D the call returns C and leaves B, C, D and the
    // new one, so the result becomes entry 1.
    engine::Transform* result = platformList[2] ? &platformList[2]->transform() : nullptr;

    if (engine::GameObject* left = platformList[0].get()) {
        Pool* home = left->compareTag("Moving") ? movingPlatformPool.get() : platformPool.get();
        if (home) home->ReturnItem(*left);
    }
    platformList.erase(platformList.begin());

    const float r = engine().random().range(0.0f, 1.0f);
    // With a chance of 0.25, a draw of 0.1 takes a moving platform and 0.6 takes one from
    // platformPool.
    Pool* source = (r > movingPlatformChance || platformCount == beatPerSong() - 1)
                       ? platformPool.get()
                       : movingPlatformPool.get();
    engine::GameObject* item = source ? source->GetItem() : nullptr;
    if (!item) {
        engine().log().error("[LevelGenerator] A platform pool gave no platform");
        return result;
    }
    if (auto* anim = item->getComponentInChildren<engine::Animator>(true))
        anim->setTrigger("Spawn");
    if (nextPlatformIsStart) {
        nextPlatformIsStart = false;
        item->setName("Start");
    }
    // The pickup is made as a child of the platform, so the Reposition below carries it along.
    if ((platformCount & 7) == 0) SpawnStar_PowerUp(item->transform());
    Reposition(*item, platformCount);
    platformList.emplace_back(*item);

    ++platformCount;
    ++platformsPassed;
    if (platformsPassed >= beatPerSong()) IncreaseDificulty();
    return result;
}

void LevelGenerator::IncreaseDificulty() {
    platformsPassed = 0;
    nextPlatformIsStart = true;
    // The newest platform is already placed when this runs, so the extra 20 units fall before the
    // next one.
    lastPlatformZ += 20.0f;
}

engine::Transform* LevelGenerator::GetSpecificPlatform(int id) {
    if (id < 0 || static_cast<std::size_t>(id) >= platformList.size()) return nullptr;
    engine::GameObject* p = platformList[static_cast<std::size_t>(id)].get();
    return p ? &p->transform() : nullptr;
}

void LevelGenerator::NormalMode() {
    levelWidth = 3.3f;
    movingPlatformChance = 0.25f;
}

void LevelGenerator::ImpossibleMode() {
    levelWidth = 3.8f;
    // Draws run from 0 to 1, so none exceeds this value and chance alone never picks platformPool.
    movingPlatformChance = 9.9f;
}

void LevelGenerator::SpawnStar_PowerUp(engine::Transform& plat) {
    auto make = [&](std::size_t entry) {
        if (entry < InitTemplates.size() && InitTemplates[entry])
            engine().instantiate(*InitTemplates[entry], &plat);
        else
            engine().log().error("[LevelGenerator] Pickup template " + std::to_string(entry) +
                                 " is missing");
    };
    // Outside TimeTrial the calls cycle in threes: at platforms 8, 16 and 24 they give template 0,
    // nothing, then one of templates 1 to 3. TimeTrial gets template 0 each time.
    if (!checkPU) {
        make(0);
        checkPU = true;
    } else if (GameManager::currentMode() == GameMode::TimeTrial) {
        make(0);
    } else if (!checkMode2) {
        checkMode2 = true;
    } else {
        make(static_cast<std::size_t>(engine().random().range(1, 4)));
        checkPU = false;
        checkMode2 = false;
    }
}

void LevelGenerator::SpawnHurdles() {
    // lastPlatformZ is already the next platform's spot, so the hurdle stands half a hop beyond
    // that.
    const float z = lastPlatformZ + 0.5f * distanceBetweenPlatforms();
    // A last platform at x 0 gives template 0 at x 6; one at x 2 gives template 1 at x -6.
    const std::size_t entry = posX < 1.6f ? 0 : 1;
    const float x = posX < 1.6f ? 6.0f : -6.0f;
    if (entry >= hurdles.size() || !hurdles[entry]) {
        engine().log().error("[LevelGenerator] Hurdle template " + std::to_string(entry) +
                             " is missing");
        return;
    }
    // The hurdle keeps its template's own rotation.
    engine::GameObject& h = engine().instantiate(*hurdles[entry]);
    h.transform().setPosition(engine::Vec3(x, -2.5f, z));
}

}  // namespace game
