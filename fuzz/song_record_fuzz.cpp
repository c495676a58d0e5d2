// The song record parser on arbitrary bytes: the bytes become a record file in a folder that also
// holds a short valid tone ("tone.wav"), so records that name it get as far as a real song. A
// record is either skipped with a message naming its file, or gives a song that can be played.

#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzFiles.h"
#include "TinyWav.h"
#include "audio/SongLibrary.h"
#include "platform/engine/Log.h"

// libsndfile 1.2.0 leaks its Vorbis decoder state when an Ogg file it opens turns out to be
// malformed; nothing of ours can free it. Only that allocation site is excused.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:vorbis_info_init\n";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string tone = fuzz::tinyWav();
    fuzz::emptyScratchDir();
    const auto& dir = fuzz::scratchDir();
    fuzz::writeFile(dir / "tone.wav", tone);
    const auto record = dir / "record.json";
    fuzz::writeFile(record, std::string_view(reinterpret_cast<const char*>(data), size));

    engine::Log log;
    log.setEcho(false);
    const game::SongRef song = game::SongLibrary::readRecord(record, log);
    if (!song) {
        if (!log.contains(engine::LogLevel::Error, record.string()))
            fuzz::broken("a record was skipped without a message naming its file");
        return 0;
    }
    std::string why;
    if (!song->isPlayable(&why)) fuzz::broken("a record gave a song that cannot be played: " + why);
    if (song->name.empty() || song->BPM <= 0 || song->stars < 0 || !song->song)
        fuzz::broken("a record gave a song without a name, a tempo, stars or a clip");
    if (song->TimeFromBeat(song->beatCount()) > song->length() * 1.0001f + 1e-6f)
        fuzz::broken("the last beat of a pass starts after the clip ends");
    return 0;
}
