#pragma once
// Scenes by build index. Loading replaces every object that is not kept across loads; it takes
// effect at the end of the frame. An asynchronous load reports its progress over a few frames.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Engine;

class AsyncLoad {
  public:
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    int buildIndex() const { return index_; }

  private:
    friend class SceneManager;
    float progress_ = 0.0f;
    bool done_ = false;
    int index_ = -1;
    int framesLeft_ = 0;
    int framesTotal_ = 1;
};

class SceneManager {
  public:
    using Build = std::function<void(Engine&)>;

    explicit SceneManager(Engine& engine) : engine_(engine) {}

    void registerScene(int buildIndex, std::string name, Build build);
    bool hasScene(int buildIndex) const;

    // Replace the scene at the end of this frame.
    void loadScene(int buildIndex);
    // Replace the scene once `frames` frames have passed, reporting progress meanwhile.
    std::shared_ptr<const AsyncLoad> loadSceneAsync(int buildIndex, int frames = 4);
    // Replace the scene right now (start-up, tools). Not from inside a frame's hooks.
    void loadNow(int buildIndex);

    int activeScene() const { return active_; }
    std::string_view activeSceneName() const;
    int loadCount() const { return loads_; }

    // Frame step 8, after removals.
    void endOfFrame();

  private:
    struct Entry {
        int index;
        std::string name;
        Build build;
    };
    const Entry* entry(int buildIndex) const;

    Engine& engine_;
    std::vector<Entry> scenes_;
    int requested_ = -1;
    std::shared_ptr<AsyncLoad> async_;
    int active_ = -1;
    int loads_ = 0;
};

}  // namespace engine
