#pragma once
// What the window draws: a primitive shape with a material. Materials are shared, so recolouring
// one recolours every object that uses it. Headless, the renderer is plain data.

#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace engine {

struct Material {
    std::string name;
    Vec4 color{1, 1, 1, 1};  // linear RGBA
    float glow = 0.0f;       // 0 lit as usual, 1 lit from within and brightened (a beat's glow)
};

using MaterialRef = std::shared_ptr<Material>;

MaterialRef makeMaterial(std::string name, const Vec4& color = Vec4(1, 1, 1, 1));

// Every shape fits the unit cube centred on its object's origin before the object's scale:
// the box is 1 x 1 x 1, the sphere 1 across, the cylinder and the cone stand 1 high along y
// and 1 across (the cone's point up), the quad is 1 x 1 in x and y, facing -z.
enum class PrimitiveShape { Box, Sphere, Cylinder, Cone, Quad };

// The shape's name as the state dump and the log write it ("box", "sphere", ...).
std::string_view shapeName(PrimitiveShape shape);

class MeshRenderer : public Component {
  public:
    PrimitiveShape shape = PrimitiveShape::Box;
    MaterialRef material;  // null draws nothing
    bool enabled = true;

  protected:
    // Joins the engine's list of renderers (Engine::meshRenderers), which the window draws from.
    void attached() override;
    void detached() override;
};

}  // namespace engine
