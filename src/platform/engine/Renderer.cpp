/*
 * Enters mesh renderers in the engine's list while they are attached, and supplies shared
 * materials and fixed shape names. The names point at string literals, so the views stay valid for
 * the whole run.
 */
#include "platform/engine/Renderer.h"

#include <utility>

#include "platform/engine/Engine.h"
#include "platform/engine/internal/EngineInternals.h"

namespace engine {

void MeshRenderer::attached() {
    EngineInternals::addMeshRenderer(engine(), *this);
}
void MeshRenderer::detached() {
    EngineInternals::removeMeshRenderer(engine(), *this);
}

MaterialRef makeMaterial(std::string name, const Vec4& color) {
    return std::make_shared<Material>(Material{std::move(name), color});
}

std::string_view shapeName(PrimitiveShape shape) {
    switch (shape) {
        case PrimitiveShape::Box:
            return "box";
        case PrimitiveShape::Sphere:
            return "sphere";
        case PrimitiveShape::Cylinder:
            return "cylinder";
        case PrimitiveShape::Cone:
            return "cone";
        case PrimitiveShape::Quad:
            return "quad";
    }
    // Only a value outside the enum gets here; it is named like the default shape.
    return "box";
}

}  // namespace engine
