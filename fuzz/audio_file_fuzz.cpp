// Audio file loading on arbitrary bytes. The first byte picks the file's extension (libsndfile
// guesses some formats from it); the rest is the file. A file either loads as a clip the mixer can
// play or is refused with a reason.

#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzFiles.h"
#include "platform/engine/AudioLoader.h"

// libsndfile 1.2.0 leaks its Vorbis decoder state when an Ogg file it opens turns out to be
// malformed; nothing of ours can free it. Only that allocation site is excused.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:vorbis_info_init\n";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static constexpr const char* kExtensions[] = {".wav", ".ogg", ".flac", ".mp3"};
    if (size == 0) return 0;
    fuzz::emptyScratchDir();
    const auto file =
        fuzz::scratchDir() / (std::string("clip") + kExtensions[data[0] % std::size(kExtensions)]);
    fuzz::writeFile(file, std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));

    std::string error;
    const engine::AudioClipRef clip = engine::loadAudioClip(file, &error);
    if (!clip) {
        if (error.find(file.string()) == std::string::npos)
            fuzz::broken("a file was refused without a reason naming it: " + error);
        return 0;
    }
    if (clip->channels < 1 || clip->channels > 8 || clip->frequency < 4000 ||
        clip->frequency > 384000)
        fuzz::broken("a clip with " + std::to_string(clip->channels) + " channels at " +
                     std::to_string(clip->frequency) + " Hz was loaded");
    if (!clip->hasSamples() || clip->sampleCount() % static_cast<std::size_t>(clip->channels))
        fuzz::broken("a clip's samples are not whole frames");
    if (!(clip->length() > 0.0f)) fuzz::broken("a loaded clip has no length");
    return 0;
}
