// Mesh renderers join their engine's list as they join their objects, in the order the objects
// were made (the order the window draws from), and leave it with their objects.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Recorder.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Renderer.h"

namespace enginetest {
namespace {

using engine::Engine;
using engine::GameObject;
using engine::MeshRenderer;

std::vector<std::string> namesOf(const Engine& e) {
    std::vector<std::string> names;
    for (const MeshRenderer* r : e.meshRenderers())
        names.push_back(r->gameObject().name());
    return names;
}

TEST(MeshRenderers, ListedInTheOrderTheirObjectsWereMadeAndGoneWithThem) {
    Engine e(quietOptions());
    GameObject& a = e.createObject("a");
    GameObject& b = e.createObject("b");
    GameObject& c = e.createObject("c", &a.transform());
    // Renderers added in another order than the objects were made.
    c.addComponent<MeshRenderer>();
    a.addComponent<MeshRenderer>();
    b.addComponent<MeshRenderer>();
    EXPECT_EQ(namesOf(e), (std::vector<std::string>{"a", "b", "c"}));

    b.setActive(false);  // listed still: whether it shows is the window's to ask
    EXPECT_EQ(namesOf(e), (std::vector<std::string>{"a", "b", "c"}));

    e.createObject("d").addComponent<MeshRenderer>();
    e.destroy(a);  // and its child c
    EXPECT_EQ(namesOf(e).size(), 4u) << "removal waits for the end of the frame";
    e.step(0.1f);
    EXPECT_EQ(namesOf(e), (std::vector<std::string>{"b", "d"}));

    engine::Template lamp("lamp", [](GameObject& root) {
        root.addComponent<MeshRenderer>().shape = engine::PrimitiveShape::Sphere;
    });
    e.instantiate(lamp);
    EXPECT_EQ(namesOf(e), (std::vector<std::string>{"b", "d", "lamp"}));
}

}  // namespace
}  // namespace enginetest
