/*
 * Keeps a table of scene builders and swaps the running scene for another. Load requests are only
 * noted when made; endOfFrame later carries them out through loadNow, which clears the old objects
 * and runs the builder. A finishing asynchronous load takes precedence over a plain request.
 */
#include "platform/engine/Scenes.h"

#include <algorithm>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/internal/EngineInternals.h"

namespace engine {

void SceneManager::registerScene(int buildIndex, std::string name, Build build) {
    // Dropping the old entry first keeps indices unique, so entry() has one match at most.
    std::erase_if(scenes_, [&](const Entry& e) { return e.index == buildIndex; });
    scenes_.push_back(Entry{buildIndex, std::move(name), std::move(build)});
}

const SceneManager::Entry* SceneManager::entry(int buildIndex) const {
    for (const Entry& e : scenes_)
        if (e.index == buildIndex) return &e;
    return nullptr;
}

bool SceneManager::hasScene(int buildIndex) const {
    return entry(buildIndex) != nullptr;
}

std::string_view SceneManager::activeSceneName() const {
    // The view points into the stored entry, so registering scenes can invalidate it.
    const Entry* e = entry(active_);
    return e ? std::string_view(e->name) : std::string_view();
}

void SceneManager::loadScene(int buildIndex) {
    if (!hasScene(buildIndex)) {
        engine_.log().error("No scene is registered at build index " + std::to_string(buildIndex));
        return;
    }
    // A second request in the same frame overwrites the first.
    requested_ = buildIndex;
}

std::shared_ptr<const AsyncLoad> SceneManager::loadSceneAsync(int buildIndex, int frames) {
    auto load = std::make_shared<AsyncLoad>();
    load->index_ = buildIndex;
    if (!hasScene(buildIndex)) {
        engine_.log().error("No scene is registered at build index " + std::to_string(buildIndex));
        // This handle is never ticked: it stays at progress 0 and not done.
        return load;
    }
    load->framesTotal_ = std::max(1, frames);
    load->framesLeft_ = load->framesTotal_;
    // Replaces a load still under way, whose handle then stops advancing.
    async_ = load;
    return load;
}

void SceneManager::loadNow(int buildIndex) {
    const Entry* e = entry(buildIndex);
    if (!e) {
        engine_.log().error("No scene is registered at build index " + std::to_string(buildIndex));
        return;
    }
    // Copy: a scene's build may register scenes again.
    const Build build = e->build;
    EngineInternals::removeSceneObjects(engine_);
    // Set before the build runs, so the builder already sees the new index.
    active_ = buildIndex;
    ++loads_;
    Engine::Construction scope(engine_);
    if (build) build(engine_);
}

void SceneManager::endOfFrame() {
    if (async_) {
        --async_->framesLeft_;
        // With 4 frames, progress goes 0.225, 0.45, 0.675, then 0.9 and 1 within the same call.
        const int done = async_->framesTotal_ - async_->framesLeft_;
        // Progress climbs to 0.9 while "loading" and reaches 1 when the scene is in place.
        async_->progress_ =
            0.9f * static_cast<float>(done) / static_cast<float>(async_->framesTotal_);
        if (async_->framesLeft_ <= 0) {
            // Taken out first, so a load started by the builder is not wiped afterwards.
            auto load = std::move(async_);
            async_.reset();
            loadNow(load->index_);
            load->progress_ = 1.0f;
            load->done_ = true;
            // Drops plain requests, including one made by the builder.
            requested_ = -1;
            return;
        }
    }
    if (requested_ >= 0) {
        const int index = requested_;
        // Cleared before loading, so a request from the builder survives until the next frame's
        // end.
        requested_ = -1;
        loadNow(index);
    }
}

}  // namespace engine
