#pragma once
// What a platform's animator triggers look like: "Spawn" raises the slab out of the depth as it
// is laid, "Hit" dips it under the landing and springs it back, "Perfect" flashes its trim and
// pops it. It moves only its visual child, never the platform itself, whose position the track
// and the landing check own. Triggers are consumed as they are played.

#include "platform/engine/Animator.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/Renderer.h"

namespace game {

class PlatformPresenter : public engine::Behaviour {
  public:
    engine::Ref<engine::Animator> anim;
    engine::TransformRef visual;  // the slab and its trim
    engine::MaterialRef trim;     // this platform's own, so a flash lights one platform only
    engine::Vec4 trimColor{1.0f, 1.0f, 1.0f, 1.0f};
    engine::Vec4 perfectColor{1.0f, 0.92f, 0.35f, 1.0f};
    float spawnTime = 0.35f;  // seconds
    float spawnDepth = 3.0f;  // how far below its place the slab starts
    float hitTime = 0.3f;
    float hitDepth = 0.35f;
    float perfectTime = 0.5f;
    float perfectPop = 0.18f;  // extra width at the height of the pop

    // No animation is playing and the visual is in its resting place.
    bool atRest() const { return spawnLeft_ == 0.0f && hitLeft_ == 0.0f && perfectLeft_ == 0.0f; }

    void update() override;

  private:
    void pose();

    float spawnLeft_ = 0.0f;
    float hitLeft_ = 0.0f;
    float perfectLeft_ = 0.0f;
    bool posed_ = false;  // the resting pose has been written since the last animation
};

}  // namespace game
