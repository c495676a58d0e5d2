/*
 * Runs one loadAudioClip call on a worker begun by the constructor and passes its result through a
 * promise; the destructor raises a flag the decode polls, then joins.
 */
#include "platform/engine/AudioDecodeJob.h"

#include <chrono>
#include <utility>

#include "platform/engine/AudioLoader.h"

namespace engine {

AudioDecodeJob::AudioDecodeJob(std::filesystem::path file)
    : file_(std::move(file)), result_(promise_.get_future()), thread_([this] {
          Result r;
          r.clip = loadAudioClip(file_, &r.error, &stop_);
          promise_.set_value(std::move(r));
      }) {}

AudioDecodeJob::~AudioDecodeJob() {
    stop_.store(true, std::memory_order_relaxed);
    if (thread_.joinable()) thread_.join();
}

bool AudioDecodeJob::finished() const {
    // An invalid future means take() has already been called, and another call would answer at
    // once with an error.
    return !result_.valid() ||
           result_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

AudioDecodeJob::Result AudioDecodeJob::take() {
    if (!result_.valid())
        return Result{nullptr, "audio file \"" + file_.string() + "\" was handed over already"};
    return result_.get();
}

}  // namespace engine
