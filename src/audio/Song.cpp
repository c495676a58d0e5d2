/*
 * Works out a song's beat times and swaps its clip between a header-only and a decoded one.
 * prepare() and poll() both end in install(), which sets the header clip aside, and release() puts
 * it back. The beat arithmetic needs only the clip's length and the tempo, so it works before any
 * decode.
 */
#include "audio/Song.h"

#include <limits>

#include "menu/StoredProgress.h"
#include "platform/engine/AudioLoader.h"
#include "platform/engine/Log.h"
#include "platform/engine/Store.h"

namespace game {

std::int32_t Song::beatCount() const {
    if (exactBeat()) {
        // A 180 s clip with its first beat at 0.5 s and a period of 0.485 s gives 370.1, so 370
        // beats.
        const double beats = (static_cast<double>(length()) - firstBeat) / beatPeriod;
        if (!(beats > 0.0)) return 0;
        if (!(beats < 2147483648.0)) return std::numeric_limits<std::int32_t>::max();
        return static_cast<std::int32_t>(beats);
    }
    const float L = length();
    const float beats = (L / 60.0f) * static_cast<float>(BPM);
    // A record may state any positive tempo: past the integer range the count saturates rather
    // than converting out of range, and no tempo or clip gives no beats.
    if (!(beats > 0.0f)) return 0;
    if (!(beats < 2147483648.0f)) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(beats);
}

float Song::TimeFromBeat(int beat) const {
    // In double, then rounded once: a beat hundreds of beats in stays on its sample.
    if (exactBeat()) return static_cast<float>(firstBeat + beatPeriod * beat);
    const float L = length();
    const float beats = (L / 60.0f) * static_cast<float>(BPM);
    if (!(beats > 0.0f)) return 0.0f;
    // L / beats is 60 / BPM: at 120 BPM beat 4 starts at 2 s.
    return L / beats * static_cast<float>(beat);
}

float Song::beatSeconds() const {
    if (exactBeat()) return static_cast<float>(beatPeriod);
    return BPM > 0 ? 60.0f / static_cast<float>(BPM) : 0.0f;
}

bool Song::isPlayable(std::string* why) const {
    auto fail = [&](std::string text) {
        if (why) *why = std::move(text);
        return false;
    };
    if (!song) return fail("song \"" + name + "\" has no audio clip");
    // Asked before the tempo, because a song without a steady beat may also have a BPM of 0 and
    // would get the less helpful message.
    if (noSteadyBeat)
        return fail("song \"" + name + "\": no steady beat found; tap its tempo in the menu first");
    if (BPM <= 0 && !exactBeat())
        return fail("song \"" + name + "\" has a tempo of " + std::to_string(BPM) + " BPM");
    if (beatCount() < 1)
        return fail("song \"" + name + "\" is shorter than one beat (" + std::to_string(length()) +
                    " s at " + std::to_string(BPM) + " BPM)");
    return true;
}

namespace {
bool framesWait = true;
}  // namespace

void Song::setFramesWaitForDecodes(bool on) {
    framesWait = on;
}

bool Song::framesWaitForDecodes() {
    return framesWait;
}

bool Song::prepare(engine::Log& log) {
    if (!song) return false;
    if (song->hasSamples()) return true;
    if (decoding_) {
        // Moved out first, so the record no longer counts as decoding, whatever the result.
        const std::shared_ptr<engine::AudioDecodeJob> job = std::move(decoding_);
        return install(job->take(), log);
    }
    if (audioFile.empty() || decodeFailed_) return false;
    engine::AudioDecodeJob::Result r;
    r.clip = engine::loadAudioClip(audioFile, &r.error);
    return install(std::move(r), log);
}

bool Song::install(engine::AudioDecodeJob::Result result, engine::Log& log) {
    if (!result.clip) {
        // Stays set for good: prepare() and decodeSoon() then leave the file alone, which keeps
        // the error to one report.
        decodeFailed_ = true;
        log.error("[Song] \"" + name + "\" cannot be played and stays silent: " + result.error);
        return false;
    }
    header_ = std::move(song);
    song = std::move(result.clip);
    return true;
}

void Song::decodeSoon() {
    if (!song || song->hasSamples() || audioFile.empty() || decodeFailed_ || decoding_) return;
    decoding_ = std::make_shared<engine::AudioDecodeJob>(audioFile);
}

bool Song::poll(engine::Log& log) {
    // Asking finished() first keeps prepare() from waiting for the worker.
    if (decoding_ && decoding_->finished()) return prepare(log);
    return song && song->hasSamples();
}

void Song::release() {
    decoding_.reset();
    // Without a header set aside, `song` was never swapped and stays as it is, which also keeps a
    // clip made in memory.
    if (header_) song = std::move(header_);
}

void Song::SaveData(engine::Store& store) const {
    store.setInt(StoredProgress::songStarsKey(name), stars);
}

}  // namespace game
