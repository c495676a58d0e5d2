#include "scenes/TrackDemoScene.h"

#include <string>
#include <vector>

#include "audio/SoundManager.h"
#include "menu/StoredProgress.h"
#include "platform/engine/Animator.h"
#include "platform/engine/AudioSource.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ParticleEffect.h"
#include "platform/engine/Physics.h"
#include "player/CameraFollow.h"
#include "player/CameraShake.h"
#include "player/Player.h"
#include "run/GameManager.h"
#include "scenes/Characters.h"
#include "scenes/Layers.h"
#include "scenes/Looks.h"
#include "scenes/MenuObjects.h"
#include "scenes/RunObjects.h"
#include "scenes/Scenery.h"
#include "scenes/TrackTemplates.h"
#include "track/LevelGenerator.h"
#include "track/Pool.h"

namespace scenes {

using engine::Vec3;

game::SongRef demoSong() {
    auto song = std::make_shared<game::Song>();
    song->name = "Demo Beat";
    song->BPM = 120;
    song->song = engine::AudioClip::lengthOnly("demo_beat", 180.0f);
    return song;
}

void buildTrackDemoScene(engine::Engine& e, const TrackDemoSettings& s) {
    game::GameManager::gameMode = s.gameMode;

    // Player: the root glides forward; the jumping part carries the character and its body.
    engine::GameObject& playerObj = e.createObject("Player");
    playerObj.setLayer(layers::Player);
    engine::GameObject& jumping = e.createObject("JumpingPart", &playerObj.transform());
    jumping.setTag("Player");
    jumping.setLayer(layers::Player);
    auto& body = jumping.addComponent<engine::RigidBody>();
    body.isKinematic = true;
    auto& bodyCollider = jumping.addComponent<engine::SphereCollider>();
    bodyCollider.radius = 0.45f;
    bodyCollider.isTrigger = true;
    jumping.addComponent<engine::Animator>().declareBool("levitate", true);
    // The characters of the carousel, by index; the run shows the selected one.
    const int selected = e.store().getInt(game::StoredProgress::kPlayer, 0);
    const int count = static_cast<int>(kCharacters.size());
    std::vector<engine::ObjectRef> characters;
    for (int i = 0; i < count; ++i) {
        engine::GameObject& character = buildRunCharacter(e, jumping.transform(), i);
        character.setActive(i == selected || (i == 0 && (selected < 0 || selected >= count)));
        characters.emplace_back(character);
    }
    // A glowing disc under the character while it waits to start.
    engine::GameObject& levitate = e.createObject("LevitateEffect", &playerObj.transform());
    part(e, "Halo", &levitate.transform(), engine::PrimitiveShape::Cylinder, palette().glow,
         Vec3(0.0f, 0.05f, 0.0f), Vec3(1.4f, 0.04f, 1.4f));
    auto effect = [&](const char* name, Vec3 color, int particles) -> engine::ParticleEffect& {
        auto& fx = e.createObject(name).addComponent<engine::ParticleEffect>();
        fx.color = color;
        fx.particleCount = particles;
        fx.duration = 0.6f;
        return fx;
    };
    engine::ParticleEffect& hitEffect = effect("HitEffect", Vec3(0.6f, 0.95f, 1.0f), 16);
    engine::ParticleEffect& deathEffect = effect("DeathEffect", Vec3(1.0f, 0.3f, 0.3f), 48);
    engine::ParticleEffect& jumpEffect = effect("HitEffectJump", Vec3(1.0f, 0.9f, 0.3f), 32);

    // The camera trails a point ahead of the player, smoothly, from behind and above; it is a
    // child of the rig so that a shake jiggles it around the rig without fighting the follow.
    engine::GameObject& focus = e.createObject("CameraFocus", &playerObj.transform());
    focus.transform().setLocalPosition(Vec3(0.0f, 0.0f, 8.0f));
    const Vec3 cameraOffset(0.0f, 6.5f, -15.0f);
    engine::GameObject& rig = e.createObject("CameraRig");
    rig.transform().setPosition(focus.transform().position() + cameraOffset);
    rig.transform().lookAt(focus.transform().position());
    auto& follow = rig.addComponent<game::CameraFollow>();
    follow.target = engine::TransformRef(focus.transform());
    follow.offset = cameraOffset;
    follow.smoothDamp = 0.15f;
    engine::GameObject& cameraObj = e.createObject("Main Camera", &rig.transform());
    cameraObj.setTag("MainCamera");
    auto& camera = cameraObj.addComponent<engine::Camera>();
    camera.fieldOfView = 60.0f;
    camera.farClip = 400.0f;
    const float aspect = e.screen().height > 0 ? static_cast<float>(e.screen().width) /
                                                     static_cast<float>(e.screen().height)
                                               : 1.0f;
    camera.orthographicSize = kGroundReach / (2.0f * aspect);
    auto& shake = cameraObj.addComponent<game::CameraShake>();
    shake.camTransform = engine::TransformRef(cameraObj.transform());
    shake.shakeAmount = 0.7f;

    // The plane the steering ray hits, below the track, moving with the player.
    engine::GameObject& steerPlane = e.createObject("SteeringPlane", &playerObj.transform());
    steerPlane.setLayer(layers::Ground);
    steerPlane.transform().setLocalPosition(Vec3(0.0f, -2.5f, 30.0f));
    steerPlane.addComponent<engine::BoxCollider>().size = Vec3(80.0f, 0.1f, 120.0f);

    auto& player = playerObj.addComponent<game::Player>();
    player.speed = 10.0f;
    player.turnSpeed = 1.0f;
    player.jumpHeigh = 5.0f;
    player.groundLayer = engine::layerBit(layers::Ground);
    player.platformLayer = engine::layerBit(layers::Platform);
    player.jumpingPart = engine::TransformRef(jumping.transform());
    player.LevitateEffect = engine::ObjectRef(levitate);
    player.hitEffect = engine::Ref<engine::ParticleEffect>(hitEffect);
    player.deathEffect = engine::Ref<engine::ParticleEffect>(deathEffect);
    player.hitEffectJump = engine::Ref<engine::ParticleEffect>(jumpEffect);
    player.mainCamera = engine::Ref<engine::Camera>(camera);

    // Managers.
    engine::GameObject& gmObj = e.createObject("GameManager");
    auto& gm = gmObj.addComponent<game::GameManager>();
    gm.isTestApp = s.testBuild;
    gm.PlayerMesh = characters;
    buildRunObjects(e, gm, jumping, steerPlane);

    engine::GameObject& soundObj = e.createObject("SoundManager");
    auto& sound = soundObj.addComponent<game::SoundManager>();
    auto source = [&](const char* name) {
        return engine::Ref<engine::AudioSource>(
            e.createObject(name, &soundObj.transform()).addComponent<engine::AudioSource>());
    };
    sound.SFX = source("SFX");
    sound.track = source("Track");
    sound.MMtrack = source("MainMenuTrack");
    sound.starCollect = source("StarCollect");
    sound.puCollect = source("PowerUpCollect");
    sound.jumpSound = source("JumpSound");
    sound.normaljump = source("NormalJump");
    sound.fallSound = source("FallSound");
    sound.jetpack = source("Jetpack");
    sound.jumpPerfect = source("JumpPerfect");
    // The mixer outlives scenes and keeps its level across loads: expose it only once.
    if (!e.mixer().getFloat("Music Volume", nullptr)) e.mixer().exposeParameter("Music Volume");
    sound.mainMixer = &e.mixer();
    // The music follows the sound switch; the effects keep their own level.
    if (auto music = e.mixer().findGroup("Music Volume")) {
        sound.track->outputGroup = *music;
        sound.MMtrack->outputGroup = *music;
    }

    buildScenery(e, gm, playerObj, sound.track->gameObject());

    engine::GameObject& levelObj = e.createObject("LevelGenerator");
    engine::GameObject& stillPoolObj = e.createObject("PlatformPool", &levelObj.transform());
    auto& stillPool = stillPoolObj.addComponent<game::Pool>();
    stillPool.startAmount = s.stillPoolSize;
    stillPool.itemTemplate = {stillPlatformTemplate()};
    engine::GameObject& movingPoolObj = e.createObject("MovingPlatformPool", &levelObj.transform());
    auto& movingPool = movingPoolObj.addComponent<game::Pool>();
    movingPool.startAmount = s.movingPoolSize;
    movingPool.itemTemplate = {movingPlatformTemplate()};
    auto& level = levelObj.addComponent<game::LevelGenerator>();
    level.platformsDrawn = 7;
    level.player = engine::Ref<game::Player>(player);
    level.platformPool = engine::Ref<game::Pool>(stillPool);
    level.movingPlatformPool = engine::Ref<game::Pool>(movingPool);
    level.InitTemplates = {pickupTemplate(0), pickupTemplate(1), pickupTemplate(2),
                           pickupTemplate(3)};
    level.hurdles = {hurdleTemplate(0), hurdleTemplate(1)};
    level.currentSong = s.song ? s.song : demoSong();
    // The song's clip is on the track from the start, so the beat detector knows its rate. Only
    // the song that plays next is decoded as the scene loads: the menu's music when there is a
    // menu (the run's song follows as the menu is left, SoundManager::MusicForTheRun), else the
    // run's song. What the last scene decoded for its run is given back.
    if (level.currentSong) {
        if (s.menuMusic && s.menuMusic != level.currentSong)
            level.currentSong->release();
        else
            level.currentSong->prepare(e.log());
        sound.track->clip = level.currentSong->song;
    }
    if (s.menuMusic) {
        // The last scene's run song goes before the menu's music is decoded, not a frame or two
        // later as the mixer would free it.
        e.mixer().settleReleases();
        // Where no frame may wait (the window), the menu's music decodes on its worker and
        // starts once it is there (SoundManager::update); the scene's first frame does not
        // wait for it.
        if (game::Song::framesWaitForDecodes())
            s.menuMusic->prepare(e.log());
        else
            s.menuMusic->decodeSoon();
        sound.menuMusic = s.menuMusic;
        sound.MMtrack->clip = s.menuMusic->song;
        sound.MMtrack->loop = true;
    }
    if (game::hasNormalLayout(game::modeFromNumber(s.gameMode))) {
        level.NormalMode();
    } else {
        level.ImpossibleMode();
    }

    // What the run makes as it goes, made ahead (the ground strip's pieces: buildScenery).
    for (const engine::TemplateRef& t : level.InitTemplates)
        e.makeSpares(*t, kSparePickups);
    for (const engine::TemplateRef& t : level.hurdles)
        e.makeSpares(*t, kSpareHurdles);
    e.makeSpares(*starCollectedTemplate(), kSpareBursts);
    e.makeSpares(*powerUpCollectedTemplate(), kSpareBursts);
    if (gm.destroyEffect) e.makeSpares(*gm.destroyEffect, kSpareSmashes);

    buildMenuObjects(e, gm, level.currentSong);
}

}  // namespace scenes
