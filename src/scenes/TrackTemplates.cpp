#include "scenes/TrackTemplates.h"

#include "platform/engine/Animator.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Physics.h"
#include "scenes/Layers.h"
#include "track/MovingLoop.h"
#include "track/Platform.h"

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

engine::TemplateRef pickupTemplate(int entry) {
    // A pickup floats above its platform's centre, where a hop comes down.
    auto pickup = [](const char* name) {
        return engine::makeTemplate(name, [](engine::GameObject& r) {
            r.setLayer(layers::Pickup);
            r.transform().setLocalPosition(engine::Vec3(0.0f, 1.0f, 0.0f));
            r.addComponent<engine::SphereCollider>().isTrigger = true;
        });
    };
    static const engine::TemplateRef templates[] = {pickup("Star"), pickup("JetpackPickup"),
                                                    pickup("JumpPickup"), pickup("CarPickup")};
    return templates[entry < 0 || entry > 3 ? 0 : entry];
}

engine::TemplateRef hurdleTemplate(int entry) {
    static const engine::TemplateRef templates[] = {
        engine::makeTemplate("HurdleRight",
                             [](engine::GameObject& r) {
                                 r.transform().setLocalEulerAngles(engine::Vec3(0.0f, 90.0f, 0.0f));
                                 r.addComponent<engine::BoxCollider>().size =
                                     engine::Vec3(0.4f, 3.0f, 4.0f);
                             }),
        engine::makeTemplate(
            "HurdleLeft",
            [](engine::GameObject& r) {
                r.transform().setLocalEulerAngles(engine::Vec3(0.0f, -90.0f, 0.0f));
                r.addComponent<engine::BoxCollider>().size = engine::Vec3(0.4f, 3.0f, 4.0f);
            }),
    };
    return templates[entry == 1 ? 1 : 0];
}

}  // namespace scenes
