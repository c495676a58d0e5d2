#pragma once
// An audio source: plays one clip (the music) and one-shots (effects) through the mixer.
//
// The fields take effect when the next operation is called, or at the latest in the next frame.
// A different clip stops the source and rewinds it. The position, the play state and the recent
// output come from the render side; until it has applied the latest operation, they read as that
// operation left them (so setTime(2) then time() gives 2 at once).

#include <cstdint>
#include <span>

#include "platform/engine/AudioClip.h"
#include "platform/engine/AudioMixer.h"
#include "platform/engine/Component.h"
#include "platform/engine/FrequencyAnalyser.h"

namespace engine {

class AudioSource : public Component {
  public:
    AudioClipRef clip;
    float volume = 1.0f;  // linear; below 0 counts as 0
    bool loop = false;
    bool mute = false;
    MixerGroup outputGroup = AudioMixer::kMaster;

    // Plays the clip from the set position (the last setTime, 0 after stop), restarting it if it
    // was already playing.
    void play();
    // Holds the clip where it is; unPause goes on from there.
    void pause();
    void unPause();
    // Ends the clip and the one-shots, and rewinds to 0.
    void stop();
    // Plays `shot` once over the clip, at this source's volume. Up to kOneShotVoices overlap;
    // one more takes the voice of the oldest.
    void playOneShot(const AudioClipRef& shot);

    bool isPlaying() const;
    bool isPaused() const;
    // One-shots sounding, as of the last block the render side mixed.
    int oneShotsPlaying() const;

    // Play position in seconds within the clip, as the render side has rendered it.
    float time() const;
    // The position as heard at the moment of this frame: while a sound device plays, what the
    // render side has rendered is a block or more ahead of the listener, so this is time() less
    // that (below 0 while a start or a loop's first frames are still unheard; a position just set
    // counts from the block it will start in); otherwise (headless) time() itself. What a
    // player's tap and the A/V measurement are held against.
    double heardTime() const;
    // Moves the position now, and makes it the set position that play() starts from. Clamped to
    // the clip's length; falls on the nearest sample frame.
    void setTime(float seconds);

    // The spectrum of this source's recent output on `channel` (0 left, 1 right): out.size() bins
    // (a power of two, 64 to 8192) from 0 Hz to half the mixer's rate, mapped and scaled as
    // FrequencyAnalyser.h describes. It reads the output after this source's volume and mute but
    // before the group and master levels, so the player's volume setting does not blind the beat
    // detector. All zeros while neither the clip nor a one-shot plays. False, with an error in the
    // log and zeros, for a bin count or channel that is not one. Game thread only.
    bool getSpectrumData(std::span<float> out, int channel, FftWindow window) const;

    std::uint32_t playCount() const { return playCount_; }
    std::uint32_t oneShotCount() const { return oneShotCount_; }

  protected:
    void attached() override;
    void detached() override;

  private:
    friend class AudioMixer;
    struct View {
        float time;
        bool playing;
        bool paused;
    };
    // What the source is doing: from the render side once it has caught up, else as the game
    // last set it.
    View view() const;
    // Send the fields that changed since they were last sent; then take the render side's view.
    void sendSettings();
    void begin();
    bool post(AudioCommand&& c);
    double frameOf(float seconds) const;

    int slot_ = -1;
    AudioClipRef sentClip_;
    float sentVolume_ = 1.0f;
    bool sentLoop_ = false;
    bool sentMute_ = false;
    MixerGroup sentGroup_ = AudioMixer::kMaster;

    bool playing_ = false;
    bool paused_ = false;
    float time_ = 0.0f;
    float startTime_ = 0.0f;  // the set position
    std::uint32_t playCount_ = 0;
    std::uint32_t oneShotCount_ = 0;
};

}  // namespace engine
