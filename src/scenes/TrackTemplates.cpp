#include "scenes/TrackTemplates.h"

#include <string_view>

#include "platform/engine/Animator.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ParticleEffect.h"
#include "platform/engine/Physics.h"
#include "presentation/PlatformPresenter.h"
#include "run/PowerUps.h"
#include "scenes/Layers.h"
#include "scenes/Looks.h"
#include "track/HurdleScript.h"
#include "track/MovingLoop.h"
#include "track/Platform.h"
#include "track/Star.h"

namespace scenes {
namespace {

using engine::PrimitiveShape;
using engine::Vec3;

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
    auto& platform = root.addComponent<game::Platform>();
    platform.anim = engine::Ref<engine::Animator>(anim);

    // What shows: the slab in the kind's colour, and a trim with a centre mark (where a landing
    // counts as perfect) in a material of its own, which a perfect landing lights up.
    engine::Engine& e = root.engine();
    const bool moving = std::string_view(tag) == "Moving";
    const Palette& p = palette();
    const engine::Vec4 trimColor = moving ? kMovingPlatformTop : kStillPlatformTop;
    engine::MaterialRef trim = engine::makeMaterial("PlatformTrim", trimColor);
    engine::GameObject& visual = group(e, "Visual", &root.transform());
    part(e, "Slab", &visual.transform(), PrimitiveShape::Box,
         moving ? p.movingPlatform : p.stillPlatform, Vec3(0.0f, -0.25f, 0.0f),
         Vec3(2.6f, 0.5f, 2.6f));
    part(e, "Trim", &visual.transform(), PrimitiveShape::Box, trim, Vec3(0.0f, -0.02f, 0.0f),
         Vec3(2.72f, 0.06f, 2.72f));
    part(e, "CentreMark", &visual.transform(), PrimitiveShape::Cylinder, trim,
         Vec3(0.0f, 0.01f, 0.0f), Vec3(0.9f, 0.02f, 0.9f));
    if (moving)
        for (const float x : {-1.0f, 1.0f})
            part(e, "Arrow", &visual.transform(), PrimitiveShape::Cone, trim, Vec3(x, 0.05f, 0.0f),
                 Vec3(0.3f, 0.35f, 0.3f), Vec3(0.0f, 0.0f, -90.0f * x));
    auto& presenter = root.addComponent<game::PlatformPresenter>();
    presenter.anim = platform.anim;
    presenter.visual = engine::TransformRef(visual.transform());
    presenter.trim = trim;
    presenter.trimColor = trimColor;
}

// The pickups' looks: a gold gem, a pair of jet tanks, a spring, a little car.
void dressPickup(engine::GameObject& look, int kind) {
    engine::Engine& e = look.engine();
    const Palette& p = palette();
    engine::Transform* at = &look.transform();
    switch (kind) {
        case 0:
            part(e, "GemTop", at, PrimitiveShape::Cone, p.star, Vec3(0.0f, 0.2f, 0.0f),
                 Vec3(0.6f, 0.4f, 0.6f));
            part(e, "GemBottom", at, PrimitiveShape::Cone, p.star, Vec3(0.0f, -0.2f, 0.0f),
                 Vec3(0.6f, 0.4f, 0.6f), Vec3(180.0f, 0.0f, 0.0f));
            break;
        case 1:
            for (const float x : {-0.18f, 0.18f}) {
                part(e, "Tank", at, PrimitiveShape::Cylinder, p.jetpack, Vec3(x, 0.0f, 0.0f),
                     Vec3(0.26f, 0.6f, 0.26f));
                part(e, "Nozzle", at, PrimitiveShape::Cone, p.flame, Vec3(x, -0.42f, 0.0f),
                     Vec3(0.2f, 0.24f, 0.2f), Vec3(180.0f, 0.0f, 0.0f));
            }
            break;
        case 2:
            for (int i = 0; i < 4; ++i)
                part(e, "Coil", at, PrimitiveShape::Cylinder, p.jumpBoost,
                     Vec3(0.0f, -0.3f + 0.2f * static_cast<float>(i), 0.0f),
                     Vec3(0.6f, 0.06f, 0.6f));
            part(e, "Pad", at, PrimitiveShape::Box, p.jumpBoost, Vec3(0.0f, 0.45f, 0.0f),
                 Vec3(0.7f, 0.08f, 0.7f));
            break;
        default:
            part(e, "Chassis", at, PrimitiveShape::Box, p.car, Vec3(0.0f, 0.0f, 0.0f),
                 Vec3(0.6f, 0.22f, 0.9f));
            part(e, "Cabin", at, PrimitiveShape::Box, p.glow, Vec3(0.0f, 0.18f, -0.08f),
                 Vec3(0.45f, 0.18f, 0.4f));
            for (const float x : {-0.3f, 0.3f})
                for (const float z : {-0.3f, 0.3f})
                    part(e, "Wheel", at, PrimitiveShape::Cylinder, p.wheel, Vec3(x, -0.1f, z),
                         Vec3(0.2f, 0.08f, 0.2f), Vec3(0.0f, 0.0f, 90.0f));
            break;
    }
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
            auto& loop = root.addComponent<game::MovingLoop>();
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

// One effect template each, made once: a template made per pickup would be made again for every
// pickup laid, and its copies could not wait as spares for the next.
engine::TemplateRef starCollectedTemplate() {
    static const engine::TemplateRef t = burstTemplate("StarCollected");
    return t;
}

engine::TemplateRef powerUpCollectedTemplate() {
    static const engine::TemplateRef t = burstTemplate("PowerUpCollected");
    return t;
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
            dressPickup(look, kind);
            if (kind == 0) {
                r.addComponent<game::Star>().collectedEffect = starCollectedTemplate();
                return;
            }
            auto& pu = r.addComponent<game::PowerUps>();
            pu.collectedEffect = powerUpCollectedTemplate();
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
            r.addComponent<game::HurdleScript>();
            // A red wall with white bands, the same size as its collider.
            engine::Engine& e = r.engine();
            const Palette& p = palette();
            part(e, "Wall", &r.transform(), PrimitiveShape::Box, p.hurdle, Vec3(0.0f),
                 Vec3(0.4f, 3.0f, 4.0f));
            for (const float y : {-0.8f, 0.0f, 0.8f})
                part(e, "Band", &r.transform(), PrimitiveShape::Box, p.hurdleStripe,
                     Vec3(0.0f, y, 0.0f), Vec3(0.44f, 0.2f, 4.02f));
        });
    };
    static const engine::TemplateRef templates[] = {hurdle("HurdleRight", 90.0f),
                                                    hurdle("HurdleLeft", -90.0f)};
    return templates[entry == 1 ? 1 : 0];
}

}  // namespace scenes
