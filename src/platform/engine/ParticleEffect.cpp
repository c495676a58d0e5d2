/*
 * Keeps a play as a start time on the game clock, so it reads as over once duration has passed
 * with no update needed; playing again restarts the window.
 */
#include "platform/engine/ParticleEffect.h"

#include "platform/engine/Engine.h"
#include "platform/engine/internal/EngineInternals.h"

namespace engine {

void ParticleEffect::attached() {
    EngineInternals::addParticleEffect(engine(), *this);
}
void ParticleEffect::detached() {
    EngineInternals::removeParticleEffect(engine(), *this);
}

void ParticleEffect::play() {
    playing_ = true;
    ++playCount_;
    startedAt_ = engine().clock().gameTime;
}

bool ParticleEffect::isPlaying() const {
    return playing_ && engine().clock().gameTime - startedAt_ < duration;
}

}  // namespace engine
