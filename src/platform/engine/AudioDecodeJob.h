#pragma once
// A file decoded on a thread of its own, so that no frame waits for a song to decode: the game
// thread starts the job, asks each frame whether it is done, and takes the clip (or why there is
// none) once. The result crosses over through a future: the worker sets it and never touches it
// again, so nothing is shared while the game thread reads it.

#include <atomic>
#include <filesystem>
#include <future>
#include <string>
#include <thread>

#include "platform/engine/AudioClip.h"

namespace engine {

class AudioDecodeJob {
  public:
    struct Result {
        AudioClipRef clip;  // null when the file could not be decoded
        std::string error;  // then: what is wrong with which file, as loadAudioClip says it
    };

    // Starts decoding `file` (loadAudioClip) at once.
    explicit AudioDecodeJob(std::filesystem::path file);
    // A job no longer wanted stops at its next chunk; this waits only for that.
    ~AudioDecodeJob();
    AudioDecodeJob(const AudioDecodeJob&) = delete;
    AudioDecodeJob& operator=(const AudioDecodeJob&) = delete;

    const std::filesystem::path& file() const { return file_; }
    // True once the result can be taken without waiting.
    bool finished() const;
    // The result, waiting for the decode to end if it has not; only the first call gets it (a
    // later one gives an empty result that says so).
    Result take();

  private:
    const std::filesystem::path file_;
    std::atomic<bool> stop_{false};
    std::promise<Result> promise_;
    std::future<Result> result_;
    std::thread thread_;  // last: started once everything above is made
};

}  // namespace engine
