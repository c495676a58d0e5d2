#pragma once
// The engine: the objects of the running scene, the frame loop, and the services behaviours use.
//
// The frame order. This is its one description; the docs and other headers point here.
// One frame (step):
//   1. the clock advances (the scaled delta, capped; following the heard song while a device
//      plays one), then the device clock and the frame services (FrameService.h) by the
//      unscaled delta
//   2. pointer input is sampled
//   3. pending start hooks
//   4. physics and trigger contacts
//   5. update hooks, in creation order (a behaviour created during the frame: from the next)
//   6. delayed calls, then timed routines (game time)
//   7. late update hooks
//   8. the mixer takes the sources' changes and, headless, renders the frame's audio (unscaled
//      time; a device pulls its own)
//   9. removals (onDisable, onDestroy), then a requested scene load

#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/AudioClockSync.h"
#include "platform/engine/AudioMixer.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Clock.h"
#include "platform/engine/DelayedCalls.h"
#include "platform/engine/DeviceClock.h"
#include "platform/engine/FrameService.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Random.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Scenes.h"
#include "platform/engine/Store.h"
#include "platform/engine/Template.h"

namespace engine {

class AudioSource;
class Camera;
class MeshRenderer;
class ParticleEffect;
class TouchRouter;

struct Screen {
    int width = 540;
    int height = 960;
};

struct EngineOptions {
    std::uint64_t seed = 1;
    Screen screen{};
    bool echoLog = true;
};

class Engine {
  public:
    explicit Engine(EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Objects ----------------------------------------------------------------------------
    GameObject& createObject(std::string_view name = "Object", Transform* parent = nullptr);
    // A fresh copy of a template as a child of `parent` (keeping the template's local placement),
    // or as a root at a world position and rotation.
    GameObject& instantiate(const Template& recipe, Transform* parent = nullptr);
    GameObject& instantiate(const Template& recipe, const Vec3& position, const Quat& rotation);
    // Remove at the end of this frame, or after a delay in game time.
    void destroy(GameObject& object, float delaySeconds = 0.0f);
    // Keep an object (its whole tree) when another scene is loaded.
    void keepAcrossLoads(GameObject& object);

    // The first component of a type on an active object, in creation order.
    template <class T>
    T* findFirst() const {
        for (const auto& o : objects_)
            if (o && o->activeInHierarchy())
                if (T* t = o->getComponent<T>()) return t;
        return nullptr;
    }
    // The first active object with this name.
    GameObject* find(std::string_view name) const;
    // The object of an id, active or not; null once removed, and for an id of another engine.
    GameObject* findById(ObjectId id) const { return registry_.find(id); }
    std::size_t objectCount() const;
    // Objects are recycled: a removed object's shell (its name, lists and transform, emptied)
    // waits to be the next object made, with a new id, so a stale handle stays dead. How many
    // shells were ever made, and how many wait: once a run's pace is set the first stops growing.
    std::uint64_t objectShellsMade() const { return shellsMade_; }
    std::uint64_t objectsMade() const { return objectsMade_; }  // every object ever made
    std::size_t spareObjectCount() const;
    // Spare copies made ahead of need: `copies` copies of the template built at once and removed
    // again before any of their hooks runs, so that the next that many copies alive at once take
    // their shells (each list with the room it needs) and their components' memory, not the
    // heap. For what a run makes as it goes (pickups, effects, hurdles, ground pieces): call it
    // while the scene is set up; inside a construction they are made as it ends, after its
    // hooks, so the template must live that long. The seeded generator is untouched unless the
    // recipe draws from it, which a recipe made ahead this way must not.
    void makeSpares(const Template& recipe, std::size_t copies);
    std::size_t behaviourCount() const;
    // Every live object, active or not, in creation order: for tools and dumps, not for play.
    template <class Visit>
    void forEachObject(Visit&& visit) const {
        for (const auto& o : objects_)
            if (o) visit(*o);
    }

    // While a Construction lives, creation hooks wait, so a scene or template can create objects
    // and wire their fields before any of them runs.
    class Construction {
      public:
        explicit Construction(Engine& engine);
        ~Construction();
        Construction(const Construction&) = delete;
        Construction& operator=(const Construction&) = delete;

      private:
        Engine& engine_;
    };

    // The frame ----------------------------------------------------------------------------
    void step(float rawDeltaSeconds);

    // Services -----------------------------------------------------------------------------
    FrameClock& clock() { return clock_; }
    const FrameClock& clock() const { return clock_; }
    Random& random() { return random_; }
    PointerInput& input() { return input_; }
    // Presses, drags and releases as a finger makes them: hit-tested against the interface and
    // the services' covers, clicking on a release over the pressed control (TouchRouter.h).
    TouchRouter& touch() { return *touch_; }
    Physics& physics() { return physics_; }
    const Physics& physics() const { return physics_; }
    Log& log() { return log_; }
    SceneManager& scenes() { return scenes_; }
    RoutineScheduler& routines() { return routines_; }
    DelayedCalls& delayedCalls() { return delayed_; }
    Store& store() { return *store_; }
    // The store is owned elsewhere and must outlive the engine; null restores the built-in one.
    void setStore(Store* store) { store_ = store ? store : &memoryStore_; }
    Screen& screen() { return screen_; }
    const Screen& screen() const { return screen_; }
    AudioMixer& mixer() { return mixer_; }
    // The device's local date and time: a simulated clock unless the front end gives another,
    // which must outlive the engine; null restores the simulated one.
    DeviceClock& deviceClock() { return *deviceClock_; }
    void setDeviceClock(DeviceClock* clock) { deviceClock_ = clock ? clock : &simulatedClock_; }
    // Where the listener is in what the sound device plays; while a clip plays through the device
    // the frame clock follows it (AudioClockSync.h). Owned by the front end, which must keep it
    // alive as long as it is set; null (the default, headless) leaves the clock on the raw deltas.
    void setHeardPosition(const HeardPosition* heard) { heard_ = heard; }
    // The heard position read at the start of this frame (whether the clock followed it or not,
    // with no clip playing); null headless or before the device has taken a block.
    const HeardPosition* heardThisFrame() const { return heardThisFrame_; }
    const AudioClockSync& clockSync() const { return clockSync_; }
    // The first active camera tagged "MainCamera".
    Camera* mainCamera() const;

    // The front end reports the app losing or regaining focus, and pausing.
    void setFocus(bool hasFocus);
    void setPaused(bool paused);
    bool hasFocus() const { return focus_; }

    // Services advanced once a frame after the clock (FrameService.h); each must stay alive
    // until it is removed. Adding one twice keeps one registration.
    void addFrameService(FrameService& service);
    void removeFrameService(FrameService& service);

    // Every audio source on a live object, in the order they joined.
    const std::vector<AudioSource*>& audioSources() const { return audioSources_; }
    // Every mesh renderer on a live object, in the order of their objects' creation (a second
    // one on an object after the first): the order the window draws them from.
    const std::vector<MeshRenderer*>& meshRenderers() const { return meshRenderers_; }
    // Every particle effect on a live object, in the same order: the window draws the playing
    // ones' particles without looking through every object for them.
    const std::vector<ParticleEffect*>& particleEffects() const { return particleEffects_; }

  private:
    friend class GameObject;
    friend class Behaviour;
    friend struct EngineInternals;  // the engine parts' door (internal/EngineInternals.h)
    template <class C>
    void addByCreation(std::vector<C*>& list, C& c);
    void dispatchTriggerEnter(Collider& self, Collider& other);
    void removeSceneObjects();
    void registerBehaviour(Behaviour& b);
    void refresh(Behaviour& b);
    void releaseDeferred();
    void activationChanged(GameObject& root);
    void destroyNow(GameObject& root);
    void renew(GameObject& o, std::string_view name);
    void flushRemovals();
    void runPendingStarts();
    void compact();

    ObjectRegistry registry_;  // first: it outlives every object
    FrameClock clock_;
    AudioClockSync clockSync_;
    const HeardPosition* heard_ = nullptr;
    const HeardPosition* heardThisFrame_ = nullptr;
    Random random_;
    PointerInput input_;
    std::unique_ptr<TouchRouter> touch_;
    Physics physics_;
    Log log_;
    RoutineScheduler routines_;
    DelayedCalls delayed_;
    MemoryStore memoryStore_;
    Store* store_ = &memoryStore_;
    Screen screen_;
    AudioMixer mixer_;
    SceneManager scenes_;
    SimulatedDeviceClock simulatedClock_;
    DeviceClock* deviceClock_ = &simulatedClock_;

    std::vector<std::unique_ptr<GameObject>> objects_;  // creation order; null once removed
    // Emptied shells, the next on top: those of a template's copies apart, for its next copy,
    // so each gets back shells whose lists already have the room it needs; the rest together.
    using Shells = std::vector<std::unique_ptr<GameObject>>;
    struct TemplateSpares {
        const Template* recipe;
        Shells shells;
        std::size_t kept = 0;  // made ahead (makeSpares): never lent to another template
        // Its copies' component memory, kept apart from the common lists.
        ComponentReserve* memory = nullptr;
        // The longest component and child lists of any object of a copy (made ahead): a shell
        // taken for the template gets that room, whichever part it becomes.
        std::size_t componentRoom = 0;
        std::size_t childRoom = 0;
    };
    void giveRoom(GameObject& shell, const TemplateSpares& spares);
    Shells spareObjects_;
    std::vector<TemplateSpares> templateSpares_;
    std::size_t building_ = 0;  // 1 + the entry of templateSpares_ a copy being built takes from
    TemplateSpares& sparesOf(const Template& recipe);
    void forgetTemplateSpares();
    std::vector<std::pair<const Template*, std::size_t>> pendingSpares_;  // asked in a construction
    void makePendingSpares();
    GameObject& instantiateRoot(const Template& recipe);
    void retire(GameObject& o, Shells& spares);
    std::uint64_t shellsMade_ = 0;
    std::vector<Behaviour*> behaviours_;  // creation order; null once removed
    std::vector<Behaviour*> startQueue_;
    std::vector<Behaviour*> deferred_;
    std::vector<std::vector<Behaviour*>> releaseBatches_;  // one per nesting depth of releases
    std::size_t releaseDepth_ = 0;
    std::vector<ObjectId> removals_;
    std::vector<ObjectId> removalScratch_;
    std::vector<std::vector<GameObject*>> scratch_;  // one per nesting depth of tree walks
    std::size_t scratchDepth_ = 0;
    std::vector<Camera*> cameras_;
    std::vector<AudioSource*> audioSources_;
    std::vector<MeshRenderer*> meshRenderers_;      // by their objects' creation
    std::vector<ParticleEffect*> particleEffects_;  // likewise
    std::uint64_t objectsMade_ = 0;                 // gives each object its place in creation order
    std::vector<FrameService*> frameServices_;
    int constructionDepth_ = 0;
    bool needsCompaction_ = false;
    bool focus_ = true;
};

}  // namespace engine
