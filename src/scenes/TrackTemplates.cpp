#include "scenes/TrackTemplates.h"

#include "platform/engine/Animator.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ParticleEffect.h"
#include "platform/engine/Physics.h"
#include "run/PowerUps.h"
#include "scenes/Layers.h"
#include "track/HurdleScript.h"
#include "track/MovingLoop.h"
#include "track/Platform.h"
#include "track/Star.h"

namespace scenes {
namespace {

// A platform's top is at its origin; the slab hangs below it.
void buildPlatform(engine::GameObject& root, const char* tag) {
    root.setTag(tag);
    root.setLayer(layers::Platform);
    auto& box = root.addComponent<engine::BoxCollider>();
    box.size = engine::Vec3(2.6f, 0.5f, 2.6f);
    box.center = engine::Vec3(0.0f, -0.25f, 0.0f);
    auto& anim = root.addComponent<engine::Animator>();
    anim.declareTrigger("Spawn");
    anim.declareTrigger("Hit");
    anim.declareTrigger("Perfect");
    auto& platform = root.addComponent<Platform>();
    platform.anim = engine::Ref<engine::Animator>(anim);
}

}  // namespace

engine::TemplateRef stillPlatformTemplate() {
    static const engine::TemplateRef t = engine::makeTemplate(
        "Platform", [](engine::GameObject& root) { buildPlatform(root, "Still"); });
    return t;
}

engine::TemplateRef movingPlatformTemplate() {
    static const engine::TemplateRef t =
        engine::makeTemplate("MovingPlatform", [](engine::GameObject& root) {
            buildPlatform(root, "Moving");
            auto& loop = root.addComponent<MovingLoop>();
            loop.range = 3.0f;
            loop.speed = 2.0f;
        });
    return t;
}

engine::TemplateRef burstTemplate(const char* name) {
    return engine::makeTemplate(name, [](engine::GameObject& r) {
        auto& burst = r.addComponent<engine::ParticleEffect>();
        burst.duration = 1.0f;
        burst.play();
    });
}

engine::TemplateRef pickupTemplate(int entry) {
    // A pickup floats above its platform's centre, where a hop comes down. What shows is a child,
    // so a collected power-up can hide it and stay until its delayed end.
    auto pickup = [](const char* name, int kind) {
        return engine::makeTemplate(name, [kind](engine::GameObject& r) {
            r.setLayer(layers::Pickup);
            r.transform().setLocalPosition(engine::Vec3(0.0f, 1.0f, 0.0f));
            r.addComponent<engine::SphereCollider>().isTrigger = true;
            engine::GameObject& look = r.engine().createObject("Look", &r.transform());
            if (kind == 0) {
                r.addComponent<Star>().collectedEffect = burstTemplate("StarCollected");
                return;
            }
            auto& pu = r.addComponent<PowerUps>();
            pu.collectedEffect = burstTemplate("PowerUpCollected");
            pu.isFlyPU = kind == 1;
            pu.isJumpP = kind == 2;
            pu.isCarP = kind == 3;
            pu.GO = engine::ObjectRef(look);
        });
    };
    static const engine::TemplateRef templates[] = {pickup("Star", 0), pickup("JetpackPickup", 1),
                                                    pickup("JumpPickup", 2),
                                                    pickup("CarPickup", 3)};
    return templates[entry < 0 || entry > 3 ? 0 : entry];
}

engine::TemplateRef hurdleTemplate(int entry) {
    // A wall beside the track, turned across it; it keeps itself on the centre line.
    auto hurdle = [](const char* name, float yaw) {
        return engine::makeTemplate(name, [yaw](engine::GameObject& r) {
            r.transform().setLocalEulerAngles(engine::Vec3(0.0f, yaw, 0.0f));
            r.addComponent<engine::BoxCollider>().size = engine::Vec3(0.4f, 3.0f, 4.0f);
            r.addComponent<HurdleScript>();
        });
    };
    static const engine::TemplateRef templates[] = {hurdle("HurdleRight", 90.0f),
                                                    hurdle("HurdleLeft", -90.0f)};
    return templates[entry == 1 ? 1 : 0];
}

}  // namespace scenes
