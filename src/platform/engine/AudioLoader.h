#pragma once
// Decoding audio files into clips. WAV, OGG Vorbis, FLAC and MP3 (and the other formats
// libsndfile reads) are decoded once, to interleaved 16-bit PCM, when they are loaded; a file can
// also be probed first, for its length, without decoding it.

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <string>

#include "platform/engine/AudioClip.h"

namespace engine {

// The clip is named after the file's stem. On failure: null, and `error` (when given) says what is
// wrong with which file: missing, unreadable, empty, not audio, truncated, no frames, or a sample
// rate or channel count no clip can have.
// With `stop`, the decode ends early (null, and `error` says so) once it reads true: checked
// between chunks, so a decode no longer wanted lets go within a few milliseconds.
AudioClipRef loadAudioClip(const std::filesystem::path& file, std::string* error,
                           const std::atomic<bool>* stop = nullptr);

// How many files have been decoded (loadAudioClip, or probeAudioFile decoding) on the calling
// thread since it started: which thread pays for a decode, for the tests and benchmarks.
std::size_t audioDecodesOnThisThread();

// A header-only clip of the file (rate, channels, frames; no samples) after every check that does
// not need decoding; what only decoding finds (a damaged stream, a cut FLAC) loadAudioClip finds
// later. A file whose header gives no exact length (MP3) is decoded now: the clip then has samples.
AudioClipRef probeAudioFile(const std::filesystem::path& file, std::string* error);

}  // namespace engine
