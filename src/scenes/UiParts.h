#pragma once
// Small builders the scene content uses for its interface: a rectangle child, and a text on one.

#include <string>

#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ui.h"

namespace engine {
class Engine;
}

namespace scenes {

// A child of `parent` with a rectangle at `at` (from the parent's centre) of `size`.
engine::GameObject& uiChild(engine::Engine& e, const std::string& name, engine::GameObject& parent,
                            engine::Vec2 at, engine::Vec2 size, bool active = true);

// A text on a child rectangle.
engine::Ref<engine::Text> uiText(engine::Engine& e, const std::string& name,
                                 engine::GameObject& parent, engine::Vec2 at, engine::Vec2 size,
                                 const std::string& value, int fontSize);

// A drawn picture on a child rectangle: a glyph (star, lock, gear, arrow) or a plain shape.
engine::Image& uiShape(engine::Engine& e, const std::string& name, engine::GameObject& parent,
                       engine::Vec2 at, engine::Vec2 size, engine::ImageShape shape,
                       engine::Vec4 color);

// Gives `o` the look of a card: a rounded face of `color` lifted off what is below by a soft
// shadow.
engine::Image& cardLook(engine::GameObject& o, engine::Vec4 color, float radius);

}  // namespace scenes
