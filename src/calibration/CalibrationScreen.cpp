/*
 * Measures how far a player's taps fall from a looping click and saves the result as the stored
 * offset. Enabling the screen pauses the menu music and starts a session; each frame then extends
 * a running click time, turns a press on the pad into a tap at that time, and checks whether the
 * player has stopped. A full set of taps or a long enough silence ends the session, and only an
 * accepted outcome is stored. Disabling stops the clicks and resumes the music.
 */
#include "calibration/CalibrationScreen.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "audio/SoundManager.h"
#include "platform/engine/Engine.h"

namespace game {

namespace {

// A player who stops tapping for this many clicks has finished with what is in.
constexpr double kQuietClicks = 6.0;

}  // namespace

engine::AudioClipRef makeClickClip(double period) {
    constexpr int kRate = 44100;
    const auto frames = static_cast<std::size_t>(std::llround(period * kRate));
    std::vector<float> samples(frames, 0.0f);
    // 25 ms of a 1.6 kHz tone that dies away fast: a tick with a sharp, easy-to-hear start.
    const auto tick = std::min<std::size_t>(frames, kRate / 40);
    // The tick is at most 1102 frames, and by its end the envelope has fallen to about 1%
    // (exp(-4.5)), so cutting to silence there is barely audible.
    for (std::size_t i = 0; i < tick; ++i) {
        const double t = static_cast<double>(i) / kRate;
        samples[i] = static_cast<float>(0.8 * std::exp(-t * 180.0) *
                                        std::sin(2.0 * std::numbers::pi * 1600.0 * t));
    }
    return engine::AudioClip::fromSamples("Calibration clicks", kRate, 1, std::move(samples));
}

void CalibrationScreen::onEnable() {
    // The menu music would bury the clicks.
    if (SoundManager* sm = SoundManager::Instance())
        if (engine::AudioSource* music = sm->MMtrack.get(); music && music->isPlaying()) {
            music->pause();
            menuMusicPaused_ = true;
        }
    showOffset();
    Restart();
}

void CalibrationScreen::onDisable() {
    listening_ = false;
    if (engine::AudioSource* c = clicks.get()) c->stop();
    // Resumes only music this screen paused itself; a track that was already silent stays silent.
    if (menuMusicPaused_)
        if (SoundManager* sm = SoundManager::Instance())
            if (engine::AudioSource* music = sm->MMtrack.get()) music->unPause();
    menuMusicPaused_ = false;
}

void CalibrationScreen::Restart() {
    session_.reset();
    listening_ = true;
    // The loop count and last clip time go back to zero together with the clip's position; a stale
    // clip time would look like a wrap and add a period.
    loops_ = 0.0;
    lastClipTime_ = 0.0;
    lastTapSeconds_ = 0.0;
    if (engine::AudioSource* c = clicks.get()) {
        c->clip = clickClip;
        c->loop = true;
        c->setTime(0.0f);
        c->play();
    }
    if (engine::Text* t = tapText.get()) t->text = "Tap 0 of " + std::to_string(calibration::kTaps);
    if (engine::Text* t = statusText.get()) t->text = "Tap the pad on every click you hear";
}

double CalibrationScreen::clickSeconds() const {
    const engine::AudioSource* c = clicks.get();
    if (!c) return 0.0;
    // With a 0.5 s period, 3 loops and 0.12 s into the clip, this gives 1.62 s.
    return loops_ * session_.period() + c->heardTime();
}

void CalibrationScreen::update() {
    if (const engine::AudioSource* c = clicks.get()) {
        // The clip loops once a period: count the wraps to keep one running time.
        const double now = c->heardTime();
        // Only a backward jump of over half a period counts as a wrap: at 0.5 s, going from 0.48
        // to 0.01 does, while a small step back from 0.30 to 0.28 does not.
        if (now + 0.5 * session_.period() < lastClipTime_) loops_ += 1.0;
        lastClipTime_ = now;
    }
    const engine::PointerInput& input = engine().input();
    const engine::GameObject* pad = tapPad.get();
    // Runs after the wrap count, so a tap just past the loop point is not timed a period early.
    if (pad && input.wentDown() && input.pressedControl() == pad->id()) Tap(clickSeconds());
    // Without a first tap the clicks go on indefinitely.
    if (listening_ && session_.taps() > 0 &&
        clickSeconds() - lastTapSeconds_ > kQuietClicks * session_.period())
        finish();
}

void CalibrationScreen::Tap(double seconds) {
    if (!listening_) Restart();
    const double offset = session_.tap(seconds);
    lastTapSeconds_ = seconds;
    if (engine::Text* t = tapText.get()) {
        t->text = "Tap " + std::to_string(session_.taps()) + " of " +
                  std::to_string(calibration::kTaps) + ": " + calibration::msText(offset);
        if (session_.taps() <= calibration::kIgnoredTaps) t->text += " (warm-up)";
    }
    if (session_.complete()) finish();
}

void CalibrationScreen::finish() {
    // Cleared so that the silence check in update() cannot finish the same session twice.
    listening_ = false;
    if (engine::AudioSource* c = clicks.get()) c->stop();
    const calibration::Outcome out = session_.finish();
    if (out.accepted) {
        calibration::storeOffsetMs(engine().store(), out.offsetMs, &engine().log());
        engine().log().info("[Calibration] " + out.message + " (median of " +
                            std::to_string(out.usableTaps) + " taps)");
        showOffset();
    } else {
        engine().log().warning("[Calibration] " + out.message);
    }
    if (engine::Text* t = statusText.get()) t->text = out.message;
}

void CalibrationScreen::Nudge(int steps) {
    // Read afresh each time, so nudges build on whatever a calibration last stored.
    const int now = calibration::storedOffsetMs(engine().store(), &engine().log());
    calibration::storeOffsetMs(engine().store(),
                               static_cast<std::int64_t>(now) + steps * calibration::kNudgeMs,
                               &engine().log());
    showOffset();
}

void CalibrationScreen::showOffset() {
    if (engine::Text* t = offsetText.get())
        t->text =
            "Offset " + calibration::msText(calibration::storedOffsetMs(engine().store(), nullptr));
}

}  // namespace game
