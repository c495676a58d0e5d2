#include "menu/SongPicker.h"

#include <cmath>
#include <cstdio>

#include "menu/SongHolder.h"
#include "menu/StoredProgress.h"
#include "menu/UiHelpers.h"
#include "music/SongImport.h"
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
    const SongHolder* h = holder.get();
    if (h && h->song.get() != shown_) showDetails();
}

void SongPicker::NextSong() {
    step(+1);
}

void SongPicker::PreviousSong() {
    step(-1);
}

void SongPicker::step(int by) {
    SongHolder* h = holder.get();
    if (!h || songs.empty()) return;
    const int count = static_cast<int>(songs.size());
    // From a song outside the list (none yet), the first step lands on either end.
    const int from = index_ < 0 ? (by > 0 ? -1 : 0) : index_;
    const int next = ((from + by) % count + count) % count;
    const SongRef& song = songs[static_cast<std::size_t>(next)];
    if (!song) return;
    h->SetSong(song);
    engine().store().setString(StoredProgress::kSong, song->name);
    showDetails();
}

void SongPicker::showDetails() {
    const SongHolder* h = holder.get();
    const Song* song = h ? h->song.get() : nullptr;
    shown_ = song;
    index_ = indexOf(songs, song);
    setText(tempoText, song ? tempoLabel(*song) : std::string());
    setText(lengthText, song ? lengthLabel(*song) : std::string());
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
