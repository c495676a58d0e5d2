// What the window draws from, mesh renderers and particle effects, joins its engine's list as it
// joins its object, in the order the objects were made, and leaves the list with its object.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Recorder.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ParticleEffect.h"
#include "platform/engine/Renderer.h"

namespace enginetest {
namespace {

using engine::Engine;
using engine::GameObject;
using engine::MeshRenderer;
using engine::ParticleEffect;

const std::vector<MeshRenderer*>& listed(const Engine& e, const MeshRenderer*) {
    return e.meshRenderers();
}
const std::vector<ParticleEffect*>& listed(const Engine& e, const ParticleEffect*) {
    return e.particleEffects();
}

template <class C>
class DrawnComponents : public ::testing::Test {
  protected:
    std::vector<std::string> namesOf(const Engine& e) {
        std::vector<std::string> names;
        for (const C* c : listed(e, static_cast<const C*>(nullptr)))
            names.push_back(c->gameObject().name());
        return names;
    }
};

using Kinds = ::testing::Types<MeshRenderer, ParticleEffect>;
TYPED_TEST_SUITE(DrawnComponents, Kinds);

TYPED_TEST(DrawnComponents, ListedInTheOrderTheirObjectsWereMadeAndGoneWithThem) {
    Engine e(quietOptions());
    GameObject& a = e.createObject("a");
    GameObject& b = e.createObject("b");
    GameObject& c = e.createObject("c", &a.transform());
    // Added in another order than the objects were made.
    c.addComponent<TypeParam>();
    a.addComponent<TypeParam>();
    b.addComponent<TypeParam>();
    EXPECT_EQ(this->namesOf(e), (std::vector<std::string>{"a", "b", "c"}));

    b.setActive(false);  // listed still: whether it shows is the window's to ask
    EXPECT_EQ(this->namesOf(e), (std::vector<std::string>{"a", "b", "c"}));

    e.createObject("d").template addComponent<TypeParam>();
    e.destroy(a);  // and its child c
    EXPECT_EQ(this->namesOf(e).size(), 4u) << "removal waits for the end of the frame";
    e.step(0.1f);
    EXPECT_EQ(this->namesOf(e), (std::vector<std::string>{"b", "d"}));

    engine::Template lamp("lamp", [](GameObject& root) { root.addComponent<TypeParam>(); });
    GameObject& first = e.instantiate(lamp);
    EXPECT_EQ(this->namesOf(e), (std::vector<std::string>{"b", "d", "lamp"}));
    // A copy destroyed and made again from its template (its shell recycled) is listed once.
    e.destroy(first);
    e.step(0.1f);
    e.instantiate(lamp);
    EXPECT_EQ(this->namesOf(e), (std::vector<std::string>{"b", "d", "lamp"}));
}

}  // namespace
}  // namespace enginetest
