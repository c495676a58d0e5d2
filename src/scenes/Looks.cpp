/*
 * Makes the materials that scene objects share and the two kinds of object that scene builders
 * combine: visible parts, and groups that hold them. A builder can take a material from palette()
 * and pass it to part() with a group's transform as the parent, so that moving or hiding the group
 * acts on all its parts.
 */
#include "scenes/Looks.h"

#include "platform/engine/Engine.h"

namespace scenes {

using engine::makeMaterial;
using engine::Vec4;

const Palette& palette() {
    // Built on the first call and never replaced. The const guards the handles, not the colours
    // behind them, which change during play. The entries must keep the order in which Palette
    // declares them, as designated initialisers require.
    static const Palette p{
        .ground = makeMaterial("Ground", Vec4(0.10f, 0.08f, 0.22f, 1.0f)),
        .groundEdge = makeMaterial("GroundEdge", Vec4(0.95f, 0.30f, 0.85f, 1.0f)),
        .scenery = makeMaterial("Scenery", Vec4(0.30f, 0.25f, 0.60f, 1.0f)),
        .sceneryAlt = makeMaterial("SceneryAlt", Vec4(0.20f, 0.80f, 0.95f, 1.0f)),
        .backdrop = makeMaterial("Backdrop", Vec4(0.18f, 0.12f, 0.35f, 1.0f)),
        .pulse = makeMaterial("Pulse", Vec4(0.30f, 0.90f, 1.00f, 1.0f)),
        .stillPlatform = makeMaterial("StillPlatform", Vec4(0.92f, 0.92f, 0.98f, 1.0f)),
        // Lime: apart from the still slab's white and from every character (Characters.h).
        .movingPlatform = makeMaterial("MovingPlatform", Vec4(0.70f, 1.00f, 0.30f, 1.0f)),
        .star = makeMaterial("Star", Vec4(1.00f, 0.84f, 0.10f, 1.0f)),
        .jetpack = makeMaterial("Jetpack", Vec4(0.85f, 0.15f, 0.20f, 1.0f)),
        .jumpBoost = makeMaterial("JumpBoost", Vec4(0.25f, 0.90f, 0.35f, 1.0f)),
        .car = makeMaterial("Car", Vec4(0.15f, 0.45f, 1.00f, 1.0f)),
        .wheel = makeMaterial("Wheel", Vec4(0.08f, 0.08f, 0.10f, 1.0f)),
        .hurdle = makeMaterial("Hurdle", Vec4(0.95f, 0.20f, 0.25f, 1.0f)),
        .hurdleStripe = makeMaterial("HurdleStripe", Vec4(1.00f, 1.00f, 1.00f, 1.0f)),
        .flame = makeMaterial("Flame", Vec4(1.00f, 0.60f, 0.10f, 1.0f)),
        .glow = makeMaterial("Glow", Vec4(0.60f, 0.95f, 1.00f, 0.6f)),
    };
    return p;
}

engine::GameObject& part(engine::Engine& e, const std::string& name, engine::Transform* parent,
                         engine::PrimitiveShape shape, const engine::MaterialRef& material,
                         engine::Vec3 position, engine::Vec3 scale, engine::Vec3 angles) {
    engine::GameObject& o = e.createObject(name, parent);
    o.transform().setLocalPosition(position);
    o.transform().setLocalScale(scale);
    if (angles != engine::Vec3(0.0f)) o.transform().setLocalEulerAngles(angles);
    auto& r = o.addComponent<engine::MeshRenderer>();
    r.shape = shape;
    // The part shares this material, so recolouring it shows on every part that uses it.
    r.material = material;
    return o;
}

engine::GameObject& group(engine::Engine& e, const std::string& name, engine::Transform* parent,
                          engine::Vec3 position, bool active) {
    engine::GameObject& o = e.createObject(name, parent);
    o.transform().setLocalPosition(position);
    // Parts are added after this, so under an inactive group they stay unseen until it is switched
    // on.
    o.setActive(active);
    return o;
}

}  // namespace scenes
