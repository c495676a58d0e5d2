/*
 * Builds interface pieces as child objects. uiChild makes the object and its rectangle; uiText and
 * uiShape start from it and add the component that shows, while cardLook adds a picture to an
 * object the caller already has. What comes back is the new object or component, so the caller can
 * go on adjusting it.
 */
#include "scenes/UiParts.h"

#include "platform/engine/Engine.h"

namespace scenes {

engine::GameObject& uiChild(engine::Engine& e, const std::string& name, engine::GameObject& parent,
                            engine::Vec2 at, engine::Vec2 size, bool active) {
    engine::GameObject& o = e.createObject(name, &parent.transform());
    auto& rect = o.addComponent<engine::UiRect>();
    rect.anchoredPosition = at;
    rect.size = size;
    // Set last, so a child asked for as inactive already has its rectangle placed and sized when
    // it is switched on.
    o.setActive(active);
    return o;
}

engine::Ref<engine::Text> uiText(engine::Engine& e, const std::string& name,
                                 engine::GameObject& parent, engine::Vec2 at, engine::Vec2 size,
                                 const std::string& value, int fontSize) {
    engine::GameObject& o = uiChild(e, name, parent, at, size);
    auto& t = o.addComponent<engine::Text>();
    t.text = value;
    t.fontSize = fontSize;
    return engine::Ref<engine::Text>(t);
}

engine::Image& uiShape(engine::Engine& e, const std::string& name, engine::GameObject& parent,
                       engine::Vec2 at, engine::Vec2 size, engine::ImageShape shape,
                       engine::Vec4 color) {
    auto& image = uiChild(e, name, parent, at, size).addComponent<engine::Image>();
    image.shape = shape;
    image.color = color;
    return image;
}

engine::Image& cardLook(engine::GameObject& o, engine::Vec4 color, float radius) {
    auto& image = o.addComponent<engine::Image>();
    image.color = color;
    image.cornerRadius = radius;
    image.shadow = true;
    return image;
}

}  // namespace scenes
