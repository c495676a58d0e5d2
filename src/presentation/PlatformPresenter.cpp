#include "presentation/PlatformPresenter.h"

#include "platform/engine/Engine.h"
#include "presentation/Easing.h"

namespace game {

using engine::Vec3;

void PlatformPresenter::update() {
    if (engine::Animator* a = anim.get(); a && a->enabled) {
        if (a->consumeTrigger("Spawn")) spawnLeft_ = spawnTime;
        if (a->consumeTrigger("Hit")) hitLeft_ = hitTime;
        if (a->consumeTrigger("Perfect")) perfectLeft_ = perfectTime;
    }
    if (atRest() && posed_) return;
    pose();
    const float dt = engine().clock().deltaTime;
    presentation::countDown(spawnLeft_, dt);
    presentation::countDown(hitLeft_, dt);
    presentation::countDown(perfectLeft_, dt);
    posed_ = atRest();
    if (posed_) pose();  // land exactly on the resting pose
}

void PlatformPresenter::pose() {
    const float spawn = presentation::easeOut(presentation::doneOf(spawnLeft_, spawnTime));
    const float hit = presentation::bump(presentation::doneOf(hitLeft_, hitTime));
    const float perfect =
        perfectLeft_ > 0.0f ? 1.0f - presentation::doneOf(perfectLeft_, perfectTime) : 0.0f;
    if (engine::Transform* v = visual.get()) {
        const float y = -spawnDepth * (1.0f - spawn) - hitDepth * hit;
        const float across = (0.3f + 0.7f * spawn) * (1.0f + perfectPop * perfect);
        v->setLocalPosition(Vec3(0.0f, y, 0.0f));
        v->setLocalScale(Vec3(across, 1.0f, across));
    }
    if (engine::Material* m = trim.get())
        m->color = presentation::mix(trimColor, perfectColor, perfect);
}

}  // namespace game
