#pragma once
// Decoding audio files into clips. WAV, OGG Vorbis, FLAC and MP3 (and the other formats
// libsndfile reads) are decoded once, to interleaved float PCM, when they are loaded.

#include <filesystem>
#include <string>

#include "platform/engine/AudioClip.h"

namespace engine {

// The clip is named after the file's stem. On failure: null, and `error` (when given) says what is
// wrong with which file: missing, unreadable, empty, not audio, truncated, no frames, or a sample
// rate or channel count no clip can have.
AudioClipRef loadAudioClip(const std::filesystem::path& file, std::string* error);

}  // namespace engine
