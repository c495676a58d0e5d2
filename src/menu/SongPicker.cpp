#include "menu/SongPicker.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "audio/AudioProcessor.h"
#include "audio/SongLibrary.h"
#include "audio/SoundManager.h"
#include "calibration/Calibration.h"
#include "menu/SongHolder.h"
#include "menu/StoredProgress.h"
#include "menu/UiHelpers.h"
#include "music/ImportJob.h"
#include "music/SongImport.h"
#include "music/TempoAnalysis.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Store.h"

namespace game {

namespace {

int indexOf(const std::vector<SongRef>& songs, const Song* song) {
    for (std::size_t i = 0; i < songs.size(); ++i)
        if (songs[i].get() == song) return static_cast<int>(i);
    return -1;
}

}  // namespace

void SongPicker::onStart() {
    showDetails();
}

void SongPicker::update() {
    followImport();
    if (tapLoading_) {
        const SongHolder* loading = holder.get();
        Song* song = loading ? loading->song.get() : nullptr;
        if (!song || song->decodeReady()) {
            tapLoading_ = false;
            if (song) startTapping(*song);
            showDetails();
        }
    }
    const SongHolder* h = holder.get();
    if (h && h->song.get() != shown_) showDetails();
}

void SongPicker::useLibrary() {
    changesSeen_ = SongLibrary::songsChanged();
    songs = SongLibrary::loadAll("Songs", engine().log());
    // A song given to the menu from elsewhere (the demo beat, a test's) stays one pick away.
    const SongHolder* h = holder.get();
    if (h && h->song && std::find(songs.begin(), songs.end(), h->song) == songs.end())
        songs.insert(songs.begin(), h->song);
}

void SongPicker::followImport() {
    engine::Log& log = engine().log();
    SongLibrary::pollImport(log);
    if (const music::ImportJob* job = SongLibrary::importUnderWay()) {
        show(importBar, true);
        const std::size_t done = job->filesDone();
        if (done != importDoneShown_) {
            importDoneShown_ = done;
            const std::size_t total = std::max<std::size_t>(job->total(), 1);
            if (engine::Image* fill = importFill.get())
                fill->setFillAmount(static_cast<float>(done) / static_cast<float>(total));
            setText(importText, "Analysing your songs: " + std::to_string(done) + " of " +
                                    std::to_string(job->total()));
        }
    } else {
        show(importBar, false);
    }
    if (SongLibrary::songsChanged() == changesSeen_) return;
    useLibrary();
    // The stored choice may be one of the songs just imported.
    SongHolder* h = holder.get();
    if (h && !picked_)
        if (SongRef chosen = storedChoice(engine().store(), songs, log);
            chosen && chosen != h->song)
            h->SetSong(chosen);
    showDetails();
}

void SongPicker::NextSong() {
    step(+1);
}

void SongPicker::PreviousSong() {
    step(-1);
}

void SongPicker::step(int by) {
    if (songs.empty()) return;
    const int count = static_cast<int>(songs.size());
    // From a song outside the list (none yet), the first step lands on either end.
    const int from = index_ < 0 ? (by > 0 ? -1 : 0) : index_;
    choose(static_cast<std::size_t>(((from + by) % count + count) % count));
}

bool SongPicker::pickNamed(const std::string& name) {
    for (std::size_t i = 0; i < songs.size(); ++i)
        if (songs[i] && songs[i]->name == name) {
            choose(i);
            return true;
        }
    return false;
}

void SongPicker::choose(std::size_t index) {
    SongHolder* h = holder.get();
    if (!h || index >= songs.size() || !songs[index]) return;
    if (tapping_ || tapLoading_) stopTapping();  // the taps were for the song being left
    const SongRef song = songs[index];
    h->SetSong(song);
    picked_ = true;
    engine().store().setString(StoredProgress::kSong, song->name);
    showDetails();
}

void SongPicker::showDetails() {
    const SongHolder* h = holder.get();
    const Song* song = h ? h->song.get() : nullptr;
    shown_ = song;
    index_ = indexOf(songs, song);
    setText(tempoText, !song                ? std::string()
                       : song->noSteadyBeat ? std::string("no steady beat found")
                                            : tempoLabel(*song));
    setText(lengthText, song ? lengthLabel(*song) : std::string());

    const bool doubted = song && !song->importKey.empty() && song->octaveDoubt && song->exactBeat();
    const double bpm = doubted ? 60.0 / song->beatPeriod : 0.0;
    show(halveButton, doubted && bpm / 2.0 >= music::kMinBpm);
    show(doubleButton, doubted && bpm * 2.0 <= music::kMaxBpm);

    const bool untimed = song && song->noSteadyBeat;
    show(tapButton, untimed);
    if (untimed)
        setText(tapText, tapLoading_ ? std::string("Loading song")
                         : tapping_  ? "Tap " + std::to_string(taps_.size())
                                     : std::string("Tap tempo"));
    const std::optional<Tapped> fit = tapping_ ? fitTaps(taps_) : std::nullopt;
    show(useTapButton, untimed && fit.has_value());
    if (fit) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "Use %.1f BPM", 60.0 / fit->period);
        setText(useTapText, buffer);
    }
}

void SongPicker::HalveTempo() {
    changeOctave(2.0);
}

void SongPicker::DoubleTempo() {
    changeOctave(0.5);
}

void SongPicker::changeOctave(double factor) {
    SongHolder* h = holder.get();
    Song* song = h ? h->song.get() : nullptr;
    if (!song || song->importKey.empty() || !song->octaveDoubt || !song->exactBeat()) {
        engine().log().warning(
            "[SongPicker] Only an imported song whose octave is in doubt can "
            "have its tempo halved or doubled");
        return;
    }
    const double bpm = 60.0 / (song->beatPeriod * factor);
    if (bpm < music::kMinBpm || bpm > music::kMaxBpm) {
        engine().log().warning("[SongPicker] A tempo of " + std::to_string(bpm) +
                               " BPM is outside 60 to 200: the tempo stays");
        return;
    }
    // The first beat stays a beat of the new grid either way.
    song->beatPeriod *= factor;
    song->BPM = static_cast<std::int32_t>(std::lround(bpm));
    SongLibrary::rememberTempo(*song, engine().log());
    showDetails();
}

void SongPicker::TapTempo() {
    SongHolder* h = holder.get();
    Song* song = h ? h->song.get() : nullptr;
    SoundManager* sound = SoundManager::Instance();
    engine::AudioSource* player = sound ? sound->MMtrack.get() : nullptr;
    if (!song || !song->noSteadyBeat || !player) return;
    if (tapLoading_) return;  // the song is still decoding: it plays once it is there
    if (!tapping_) {
        // Decoded on its worker, never in a frame. In the window frames go on meanwhile, the
        // button saying so; headless the press takes the song at once, so scripts repeat.
        song->decodeSoon();
        if (!Song::framesWaitForDecodes() && !song->decodeReady()) {
            tapLoading_ = true;
            showDetails();
            return;
        }
        startTapping(*song);
        showDetails();
        return;
    }
    // A player who hears late taps late: the calibrated offset is taken off each tap.
    const double offset = calibration::storedOffsetMs(engine().store(), &engine().log()) / 1000.0;
    // Held against what is heard now, not what the render side has mixed a block ahead.
    taps_.push_back(player->heardTime() - offset);
    if (AudioProcessor* detector = engine().findFirst<AudioProcessor>()) detector->tapTempo();
    showDetails();
}

void SongPicker::UseTappedTempo() {
    SongHolder* h = holder.get();
    const SongRef song = h ? h->song : nullptr;
    std::optional<Tapped> fit;
    if (tapping_) fit = fitTaps(taps_);
    if (!song || !song->noSteadyBeat || !fit) {
        engine().log().warning("[SongPicker] No tapped tempo to use: tap along to the song first");
        return;
    }
    song->beatPeriod = fit->period;
    song->firstBeat = fit->firstBeat;
    song->BPM = static_cast<std::int32_t>(std::lround(60.0 / fit->period));
    song->noSteadyBeat = false;
    stopTapping();
    SongLibrary::rememberTempo(*song, engine().log());
    engine().log().info("[SongPicker] \"" + music::displayable(song->name) +
                        "\" now has the tapped tempo " + tempoLabel(*song));
    h->SetSong(song);
    showDetails();
}

// The song plays where the menu's music did, from its start, for the taps to follow.
void SongPicker::startTapping(Song& song) {
    SoundManager* sound = SoundManager::Instance();
    engine::AudioSource* player = sound ? sound->MMtrack.get() : nullptr;
    if (!player || !song.prepare(engine().log())) return;
    player->clip = song.song;
    player->setTime(0.0f);
    player->play();
    tapping_ = true;
    taps_.clear();
}

void SongPicker::stopTapping() {
    if (tapLoading_) {  // left before it was decoded: its decode is not needed any more
        tapLoading_ = false;
        const SongHolder* h = holder.get();
        if (h && h->song) h->song->release();
        return;
    }
    tapping_ = false;
    taps_.clear();
    SoundManager* sound = SoundManager::Instance();
    engine::AudioSource* player = sound ? sound->MMtrack.get() : nullptr;
    if (!player) return;
    const engine::AudioClipRef tapped = player->clip;
    player->stop();
    // Back to the menu's own music, and the tapped song's samples given back.
    player->clip = sound->menuMusic ? sound->menuMusic->song : nullptr;
    if (player->clip) player->play();
    for (const SongRef& s : songs)
        if (s && s->song == tapped && s->noSteadyBeat) s->release();
}

std::optional<SongPicker::Tapped> SongPicker::fitTaps(const std::vector<double>& taps) {
    if (static_cast<int>(taps.size()) < kMinTaps) return std::nullopt;
    std::vector<double> gaps;
    gaps.reserve(taps.size() - 1);
    for (std::size_t i = 1; i < taps.size(); ++i)
        gaps.push_back(taps[i] - taps[i - 1]);
    std::vector<double> sorted = gaps;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(sorted.size() / 2),
                     sorted.end());
    const double typical = sorted[sorted.size() / 2];
    if (!(typical > 0.0)) return std::nullopt;
    // Each tap on its beat: the gap in whole beats (a skipped one counts two).
    std::vector<double> beats(taps.size(), 0.0);
    for (std::size_t i = 1; i < taps.size(); ++i) {
        const double count = std::round(gaps[i - 1] / typical);
        if (count < 1.0) return std::nullopt;  // two taps on one beat: not one steady beat
        beats[i] = beats[i - 1] + count;
    }
    const double n = static_cast<double>(taps.size());
    double meanK = 0.0, meanT = 0.0;
    for (std::size_t i = 0; i < taps.size(); ++i) {
        meanK += beats[i] / n;
        meanT += taps[i] / n;
    }
    double kk = 0.0, kt = 0.0;
    for (std::size_t i = 0; i < taps.size(); ++i) {
        kk += (beats[i] - meanK) * (beats[i] - meanK);
        kt += (beats[i] - meanK) * (taps[i] - meanT);
    }
    if (!(kk > 0.0)) return std::nullopt;
    const double period = kt / kk;
    const double bpm = 60.0 / period;
    if (!(bpm >= music::kMinBpm && bpm <= music::kMaxBpm)) return std::nullopt;
    const double start = meanT - period * meanK;  // the time of the first tap's beat
    double spread = 0.0;
    for (std::size_t i = 0; i < taps.size(); ++i) {
        const double off = taps[i] - (start + period * beats[i]);
        spread += off * off / n;
    }
    // Taps a sixth of a beat off on average follow no beat.
    if (std::sqrt(spread) > period / 6.0) return std::nullopt;
    double first = std::fmod(start, period);
    if (first < 0.0) first += period;
    return Tapped{period, first};
}

SongRef SongPicker::storedChoice(engine::Store& store, const std::vector<SongRef>& songs,
                                 engine::Log& log) {
    if (!store.hasKey(StoredProgress::kSong)) return nullptr;
    const std::string name = store.getString(StoredProgress::kSong);
    for (const SongRef& s : songs)
        if (s && s->name == name) return s;
    // Kept as stored: the song comes back with its file, and its stars were never touched.
    log.warning("[SongPicker] The chosen song \"" + music::displayable(name) +
                "\" is no longer among the songs; the menu starts on its default song");
    return nullptr;
}

std::string SongPicker::tempoLabel(const Song& song) {
    char buffer[32];
    if (song.exactBeat())
        std::snprintf(buffer, sizeof buffer, "%.1f BPM", 60.0 / song.beatPeriod);
    else
        std::snprintf(buffer, sizeof buffer, "%d BPM", static_cast<int>(song.BPM));
    return buffer;
}

std::string SongPicker::lengthLabel(const Song& song) {
    const float length = song.length();
    const long seconds =
        std::isfinite(length) && length > 0.0f ? std::lround(std::floor(length)) : 0;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%ld:%02ld", seconds / 60, seconds % 60);
    return buffer;
}

}  // namespace game
