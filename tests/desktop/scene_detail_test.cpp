// How large a round shape looks on screen, which picks how many triangles it is drawn with: an
// estimate too small would draw a near sphere coarse and show its facets.

#include <gtest/gtest.h>

#include "desktop/SceneRenderer.h"
#include "helpers/QuietEngine.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"

namespace desktoptest {
namespace {

using engine::Vec3;

TEST(SceneDetail, ASphereLooksAsLargeAsItsOutlineOnScreen) {
    engine::Engine e(testhelp::quietOptions());
    e.screen().width = 540;
    e.screen().height = 960;
    engine::GameObject& o = e.createObject("camera");
    o.transform().setPosition(Vec3(2.0f, 3.0f, -4.0f));
    // Turned, so that a view along a fixed axis would get the distance wrong.
    o.transform().setRotation(engine::fromEulerDegrees(Vec3(15.0f, 120.0f, 0.0f)));
    engine::Camera& cam = o.addComponent<engine::Camera>();
    const Vec3 forward = glm::normalize(o.transform().forward());
    struct Case {
        float distance;
        float scale;
    };
    for (const Case c : {Case{5.0f, 1.0f}, Case{40.0f, 2.0f}, Case{200.0f, 1.0f}}) {
        const Vec3 centre = o.transform().position() + forward * c.distance;
        const engine::Mat4 model =
            glm::scale(glm::translate(engine::Mat4(1.0f), centre), Vec3(c.scale));
        // Half the sphere's width at its centre's depth, measured by the camera itself.
        const Vec3 edge = centre + glm::normalize(o.transform().right()) * (0.5f * c.scale);
        const float seen =
            glm::length(cam.worldToScreenPoint(edge) - cam.worldToScreenPoint(centre));
        const float estimate = desktop::pixelRadius(cam, model, 960);
        // Never smaller than it looks (its near side is closer than its centre), and for a far
        // one hardly larger.
        EXPECT_GE(estimate, seen * 0.999f) << c.distance;
        if (c.distance > 20.0f) {
            EXPECT_LE(estimate, seen * 1.1f) << c.distance;
        }
    }
    // One that reaches the camera is as large as can be.
    const engine::Mat4 around = glm::scale(
        glm::translate(engine::Mat4(1.0f), o.transform().position() + forward * 0.5f), Vec3(2.0f));
    EXPECT_GT(desktop::pixelRadius(cam, around, 960), 1e6f);
}

}  // namespace
}  // namespace desktoptest
