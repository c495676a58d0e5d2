#pragma once
// The drawing side of the scene content: the materials the scenes share (one set for the life
// of the program, as the assets of an editor would be) and a builder for a visible part made of
// one primitive shape.

#include <string>

#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/Renderer.h"

namespace engine {
class Engine;
}

namespace scenes {

struct Palette {
    // Recoloured by each map's look.
    engine::MaterialRef ground;      // the strip's floor
    engine::MaterialRef groundEdge;  // its rails and kerbs
    engine::MaterialRef scenery;     // near decorations
    engine::MaterialRef sceneryAlt;  // their second colour
    engine::MaterialRef backdrop;    // the far scenery
    // Recoloured on every beat by the spectrum visuals.
    engine::MaterialRef pulse;
    // Fixed.
    engine::MaterialRef stillPlatform;
    engine::MaterialRef movingPlatform;
    engine::MaterialRef star;
    engine::MaterialRef jetpack;
    engine::MaterialRef jumpBoost;
    engine::MaterialRef car;
    engine::MaterialRef wheel;
    engine::MaterialRef hurdle;
    engine::MaterialRef hurdleStripe;
    engine::MaterialRef flame;
    engine::MaterialRef glow;
};

const Palette& palette();

// A child of `parent` (a root when null) drawn as `shape` in `material`.
engine::GameObject& part(engine::Engine& e, const std::string& name, engine::Transform* parent,
                         engine::PrimitiveShape shape, const engine::MaterialRef& material,
                         engine::Vec3 position, engine::Vec3 scale,
                         engine::Vec3 angles = engine::Vec3(0.0f));

// An empty child that only groups and places parts.
engine::GameObject& group(engine::Engine& e, const std::string& name, engine::Transform* parent,
                          engine::Vec3 position = engine::Vec3(0.0f), bool active = true);

}  // namespace scenes
