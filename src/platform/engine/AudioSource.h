#pragma once
// An audio source: plays one clip (the music) and one-shots (effects). This holds the playback
// state the game controls and reads; the mixer renders it.

#include <cstdint>

#include "platform/engine/AudioClip.h"
#include "platform/engine/Component.h"

namespace engine {

class AudioSource : public Component {
public:
    AudioClipRef clip;
    float volume = 1.0f;
    bool loop = false;
    bool mute = false;

    void play();
    void pause();
    void unPause();
    void stop();
    void playOneShot(const AudioClipRef& shot);
    bool isPlaying() const { return playing_ && !paused_; }
    bool isPaused() const { return paused_; }

    // Play position in seconds within the clip.
    float time() const { return time_; }
    void setTime(float seconds);

    // Advance the play position by a stretch of real time (called by the mixer).
    void advance(float seconds);

    std::uint32_t playCount() const { return playCount_; }
    std::uint32_t oneShotCount() const { return oneShotCount_; }

protected:
    void attached() override;
    void detached() override;

private:
    bool playing_ = false;
    bool paused_ = false;
    float time_ = 0.0f;
    std::uint32_t playCount_ = 0;
    std::uint32_t oneShotCount_ = 0;
};

}  // namespace engine
