/*
 * Turns a character index into a small figure made of primitive shapes, and builds the gear and
 * the car that go with it. A figure starts from its style in kCharacters: materialsOf supplies the
 * materials and buildCharacterModel places the parts under one Model object. buildRunCharacter
 * wraps that model in an object whose presenter refers to both the model and an animator. The gear
 * and the car take their materials from palette() and start inactive, so switching on the one
 * returned object brings up all its parts.
 */
#include "scenes/Characters.h"

#include <cmath>
#include <string>
#include <vector>

#include "platform/engine/Animator.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Renderer.h"
#include "presentation/CharacterPresenter.h"
#include "scenes/Looks.h"

namespace scenes {

using engine::PrimitiveShape;
using engine::Vec3;

namespace {

// Two materials per character, made once for the program like the palette.
struct CharacterMaterials {
    engine::MaterialRef body;
    engine::MaterialRef trim;
    engine::MaterialRef eye;
};

// The first call makes the materials for the whole of kCharacters and later calls hand out the
// same ones, so two models of one character share them. The returned reference stays valid because
// the vector is never changed afterwards.
const CharacterMaterials& materialsOf(int index) {
    static const std::vector<CharacterMaterials> all = [] {
        std::vector<CharacterMaterials> m;
        for (const CharacterStyle& c : kCharacters)
            m.push_back({engine::makeMaterial(std::string(c.name) + "Body", c.body),
                         engine::makeMaterial(std::string(c.name) + "Trim", c.trim),
                         engine::makeMaterial("Eye", engine::Vec4(0.05f, 0.05f, 0.08f, 1.0f))});
        return m;
    }();
    // Wraps an index past the end instead of reading outside the vector: with five characters, 7
    // gives entry 2.
    return all[static_cast<std::size_t>(index) % all.size()];
}

// +z is the front of a figure. apart is each eye's offset from the middle, so 0.16 puts the
// centres 0.32 from each other.
void eyes(engine::Engine& e, engine::Transform* at, const engine::MaterialRef& m, float y, float z,
          float apart) {
    part(e, "EyeLeft", at, PrimitiveShape::Sphere, m, Vec3(-apart, y, z), Vec3(0.14f));
    part(e, "EyeRight", at, PrimitiveShape::Sphere, m, Vec3(apart, y, z), Vec3(0.14f));
}

}  // namespace

// The mean red sets the weights: 2 to 3 for red, the rest of 5 for blue, while green stays at 4;
// alpha is not compared. Pip's body against the lime moving platform, before any fog, has a mean
// red of 0.85 and differences of 0.30, -0.45 and -0.15, so 0.257 + 0.810 + 0.048 = 1.115 and a
// distance of about 1.06, above kStandOut.
float colourDistance(engine::Vec4 a, engine::Vec4 b) {
    const float red = 0.5f * (a.x + b.x);
    const float dr = a.x - b.x;
    const float dg = a.y - b.y;
    const float db = a.z - b.z;
    return std::sqrt((2.0f + red) * dr * dr + 4.0f * dg * dg + (3.0f - red) * db * db);
}

engine::GameObject& buildCharacterModel(engine::Engine& e, engine::Transform* parent, int index) {
    const CharacterMaterials& m = materialsOf(index);
    engine::GameObject& model = group(e, "Model", parent);
    engine::Transform* at = &model.transform();
    // For indices from 0 up this wraps as materialsOf does, so shape and colours belong to one
    // character. A sixth entry in kCharacters would take Nova's shape until it gets a case of its
    // own.
    switch (index % static_cast<int>(kCharacters.size())) {
        case 0:  // Pip: a round hopper with a white belly and stubby feet.
            part(e, "Body", at, PrimitiveShape::Sphere, m.body, Vec3(0.0f, 0.5f, 0.0f), Vec3(0.9f));
            part(e, "Belly", at, PrimitiveShape::Sphere, m.trim, Vec3(0.0f, 0.42f, 0.22f),
                 Vec3(0.55f, 0.5f, 0.5f));
            part(e, "FootLeft", at, PrimitiveShape::Sphere, m.body, Vec3(-0.22f, 0.06f, 0.1f),
                 Vec3(0.3f, 0.14f, 0.4f));
            part(e, "FootRight", at, PrimitiveShape::Sphere, m.body, Vec3(0.22f, 0.06f, 0.1f),
                 Vec3(0.3f, 0.14f, 0.4f));
            eyes(e, at, m.eye, 0.68f, 0.38f, 0.16f);
            break;
        case 1:  // Cubo: a block with a smaller block for a head and a visor.
            part(e, "Body", at, PrimitiveShape::Box, m.body, Vec3(0.0f, 0.35f, 0.0f),
                 Vec3(0.7f, 0.6f, 0.6f));
            part(e, "Head", at, PrimitiveShape::Box, m.body, Vec3(0.0f, 0.88f, 0.0f),
                 Vec3(0.5f, 0.44f, 0.5f), Vec3(0.0f, 12.0f, 0.0f));
            part(e, "Visor", at, PrimitiveShape::Box, m.trim, Vec3(0.0f, 0.9f, 0.24f),
                 Vec3(0.42f, 0.12f, 0.06f));
            break;
        case 2:  // Sir Cone: a cloaked cone with a round head under a helmet and a plume.
            part(e, "Cloak", at, PrimitiveShape::Cone, m.body, Vec3(0.0f, 0.4f, 0.0f),
                 Vec3(0.8f, 0.8f, 0.8f));
            part(e, "Head", at, PrimitiveShape::Sphere, m.trim, Vec3(0.0f, 0.92f, 0.0f),
                 Vec3(0.42f));
            part(e, "Helmet", at, PrimitiveShape::Cylinder, m.trim, Vec3(0.0f, 1.08f, 0.0f),
                 Vec3(0.46f, 0.16f, 0.46f));
            part(e, "Plume", at, PrimitiveShape::Cone, m.body, Vec3(0.0f, 1.3f, -0.05f),
                 Vec3(0.14f, 0.3f, 0.14f));
            eyes(e, at, m.eye, 0.94f, 0.18f, 0.09f);
            break;
        case 3:  // Bolt: a tin robot on a cylinder, with an antenna and a lit chest.
            part(e, "Body", at, PrimitiveShape::Cylinder, m.body, Vec3(0.0f, 0.4f, 0.0f),
                 Vec3(0.6f, 0.8f, 0.6f));
            part(e, "Head", at, PrimitiveShape::Box, m.body, Vec3(0.0f, 0.98f, 0.0f),
                 Vec3(0.46f, 0.36f, 0.42f));
            part(e, "Chest", at, PrimitiveShape::Box, m.trim, Vec3(0.0f, 0.5f, 0.29f),
                 Vec3(0.24f, 0.2f, 0.04f));
            part(e, "Antenna", at, PrimitiveShape::Cylinder, m.body, Vec3(0.0f, 1.28f, 0.0f),
                 Vec3(0.04f, 0.26f, 0.04f));
            part(e, "AntennaTip", at, PrimitiveShape::Sphere, m.trim, Vec3(0.0f, 1.44f, 0.0f),
                 Vec3(0.1f));
            eyes(e, at, m.trim, 1.0f, 0.22f, 0.1f);
            break;
        default:  // Nova: a small planet with a tilted ring and a moon.
            part(e, "Body", at, PrimitiveShape::Sphere, m.body, Vec3(0.0f, 0.5f, 0.0f), Vec3(0.8f));
            // A cylinder flattened to 0.03 and widened to 1.3, past the body's 0.8, so that it
            // shows all round the planet; the last vector tilts it by 18 degrees.
            part(e, "Ring", at, PrimitiveShape::Cylinder, m.trim, Vec3(0.0f, 0.5f, 0.0f),
                 Vec3(1.3f, 0.03f, 1.3f), Vec3(0.0f, 0.0f, 18.0f));
            part(e, "Moon", at, PrimitiveShape::Sphere, m.trim, Vec3(0.55f, 1.0f, 0.0f),
                 Vec3(0.18f));
            eyes(e, at, m.eye, 0.62f, 0.36f, 0.14f);
            break;
    }
    return model;
}

engine::GameObject& buildRunCharacter(engine::Engine& e, engine::Transform& jumping, int index) {
    engine::GameObject& character = e.createObject("Character" + std::to_string(index), &jumping);
    auto& anim = character.addComponent<engine::Animator>();
    anim.declareBool("start");
    anim.declareBool("fly");
    anim.declareBool("jump");
    anim.declareBool("car");
    anim.declareBool("revive");
    anim.declareTrigger("dead");
    engine::GameObject& model = buildCharacterModel(e, &character.transform(), index);
    // Comes last because it needs both the animator and the model. It gets the Model child, not
    // this object, so moving the model leaves the character's own place under the jumping part
    // alone.
    auto& presenter = character.addComponent<game::CharacterPresenter>();
    presenter.anim = engine::Ref<engine::Animator>(anim);
    presenter.model = engine::TransformRef(model.transform());
    return character;
}

engine::GameObject& buildJetpack(engine::Engine& e, engine::Transform& character, int index) {
    const Palette& p = palette();
    engine::GameObject& jet =
        group(e, "Jetpack" + std::to_string(index), &character, Vec3(0.0f, 0.55f, -0.38f), false);
    engine::Transform* at = &jet.transform();
    for (const float x : {-0.16f, 0.16f}) {
        part(e, "Tank", at, PrimitiveShape::Cylinder, p.jetpack, Vec3(x, 0.0f, 0.0f),
             Vec3(0.22f, 0.5f, 0.22f));
        // The half turn about x makes the cone point down, away from its tank.
        part(e, "Flame", at, PrimitiveShape::Cone, p.flame, Vec3(x, -0.38f, 0.0f),
             Vec3(0.16f, 0.3f, 0.16f), Vec3(180.0f, 0.0f, 0.0f));
    }
    return jet;
}

engine::GameObject& buildJumpBoost(engine::Engine& e, engine::Transform& character, int index) {
    const Palette& p = palette();
    engine::GameObject& boost =
        group(e, "JumpBoost" + std::to_string(index), &character, Vec3(0.0f, -0.05f, 0.0f), false);
    // Each ring lies 0.08 lower and is 0.06 narrower than the last: heights 0, -0.08 and -0.16
    // with widths 0.50, 0.44 and 0.38, so the spring tapers downwards.
    for (int i = 0; i < 3; ++i)
        part(e, "Coil" + std::to_string(i), &boost.transform(), PrimitiveShape::Cylinder,
             p.jumpBoost, Vec3(0.0f, -0.08f * static_cast<float>(i), 0.0f),
             Vec3(0.5f - 0.06f * static_cast<float>(i), 0.05f,
                  0.5f - 0.06f * static_cast<float>(i)));
    return boost;
}

// Hangs from the jumping part itself, not from a character, so one car can serve whichever
// character is in use.
engine::GameObject& buildCar(engine::Engine& e, engine::Transform& jumping) {
    const Palette& p = palette();
    engine::GameObject& car = group(e, "PlayerCar", &jumping, Vec3(0.0f), false);
    engine::Transform* at = &car.transform();
    part(e, "Chassis", at, PrimitiveShape::Box, p.car, Vec3(0.0f, 0.25f, 0.0f),
         Vec3(1.1f, 0.35f, 1.8f));
    part(e, "Cabin", at, PrimitiveShape::Box, p.glow, Vec3(0.0f, 0.55f, -0.15f),
         Vec3(0.9f, 0.3f, 0.8f));
    // One wheel per corner; the quarter turn about z lays each cylinder's axis across the car, as
    // an axle would lie.
    for (const float x : {-0.55f, 0.55f})
        for (const float z : {-0.6f, 0.6f})
            part(e, "Wheel", at, PrimitiveShape::Cylinder, p.wheel, Vec3(x, 0.12f, z),
                 Vec3(0.36f, 0.14f, 0.36f), Vec3(0.0f, 0.0f, 90.0f));
    return car;
}

}  // namespace scenes
