#include "platform/engine/Engine.h"

#include <algorithm>

#include "platform/engine/AudioSource.h"
#include "platform/engine/Camera.h"
#include "platform/engine/ParticleEffect.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/TouchRouter.h"

namespace engine {

// ----------------------------------------------------------------------------- registry

ObjectRegistry::ObjectRegistry() {
    std::vector<Entry>& all = registries();
    auto freePlace = std::find_if(all.begin(), all.end(),
                                  [](const Entry& entry) { return entry.registry == nullptr; });
    if (freePlace == all.end()) freePlace = all.insert(all.end(), Entry{});
    freePlace->registry = this;
    number_ = static_cast<std::uint32_t>(freePlace - all.begin());
    numberGeneration_ = freePlace->generation;
}

ObjectRegistry::~ObjectRegistry() {
    Entry& entry = registries()[number_];
    entry.registry = nullptr;
    if (++entry.generation == 0) entry.generation = 1;
}

ObjectId ObjectRegistry::add(GameObject* object) {
    std::uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.push_back(Slot{});
        // Room for every slot to be free at once: a removal never grows the list.
        if (free_.capacity() < slots_.capacity()) free_.reserve(slots_.capacity());
    }
    slots_[index].object = object;
    ++live_;
    return ObjectId{index, slots_[index].generation, number_, numberGeneration_};
}

void ObjectRegistry::remove(ObjectId id) {
    if (!find(id)) return;
    Slot& s = slots_[id.index];
    s.object = nullptr;
    if (++s.generation == 0) s.generation = 1;  // zero stays the null generation
    free_.push_back(id.index);
    --live_;
}

// ----------------------------------------------------------------------------- components

Transform& Component::transform() const {
    return owner_->transform();
}
Engine& Component::engine() const {
    return owner_->engine();
}

// ----------------------------------------------------------------------------- game objects

GameObject::GameObject(Engine& engine, std::string name)
    : engine_(&engine), name_(std::move(name)), transform_(*this) {
    id_ = engine.registry_.add(this);
    creationOrder_ = engine.objectsMade_++;
}

GameObject::~GameObject() {
    engine_->registry_.remove(id_);
}

void GameObject::attach(std::unique_ptr<Component> component) {
    Component* c = component.get();
    c->owner_ = this;
    if (components_.capacity() == 0) components_.reserve(4);  // as for children (Transform.cpp)
    components_.push_back(std::move(component));
    c->attached();
    if (auto* b = dynamic_cast<Behaviour*>(c)) engine_->registerBehaviour(*b);
}

void GameObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    hierarchyChanged();
}

void GameObject::hierarchyChanged() {
    engine_->activationChanged(*this);
}

// ----------------------------------------------------------------------------- behaviours

void Behaviour::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    engine().refresh(*this);
}

bool Behaviour::isActiveAndEnabled() const {
    return live_ && !destroyed_;
}

RoutineId Behaviour::startRoutine(Routine routine) {
    if (destroyed_ || !gameObject().activeInHierarchy()) return 0;  // routine is dropped
    return engine().routines().start(*this, std::move(routine), engine().clock());
}

void Behaviour::stopRoutine(RoutineId id) {
    engine().routines().stop(id);
}
void Behaviour::stopAllRoutines() {
    engine().routines().stopAll(*this);
}

void Behaviour::invokeImpl(Method method, float delaySeconds) {
    if (destroyed_) return;
    engine().delayedCalls().add(*this, method,
                                engine().clock().gameTime + std::max(0.0f, delaySeconds));
}

void Behaviour::cancelInvokeImpl(Method method) {
    engine().delayedCalls().cancel(*this, method);
}

bool Behaviour::isInvokingImpl(Method method) const {
    return engine().delayedCalls().pending(*this, method);
}

// ----------------------------------------------------------------------------- engine

namespace {
template <class Visit>
void forEachInTree(GameObject& o, Visit&& visit) {
    visit(o);
    for (std::size_t i = 0; i < o.transform().childCount(); ++i)
        forEachInTree(o.transform().child(i)->gameObject(), visit);
}
}  // namespace

Engine::Engine(EngineOptions options)
    : random_(options.seed),
      touch_(std::make_unique<TouchRouter>(*this)),
      screen_(options.screen),
      scenes_(*this) {
    log_.setEcho(options.echoLog);
    mixer_.setLog(&log_);
    objects_.reserve(256);
    behaviours_.reserve(256);
    startQueue_.reserve(64);
    removals_.reserve(64);
    removalScratch_.reserve(64);
    meshRenderers_.reserve(1024);
    particleEffects_.reserve(256);
}

Engine::~Engine() {
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        GameObject* o = objects_[i].get();
        if (o && !o->transform().parent()) destroyNow(*o);
    }
    compact();
    forgetTemplateSpares();
}

Engine::Construction::Construction(Engine& engine) : engine_(engine) {
    ++engine_.constructionDepth_;
}

Engine::Construction::~Construction() {
    if (--engine_.constructionDepth_ == 0) {
        engine_.releaseDeferred();
        engine_.makePendingSpares();
    }
}

GameObject& Engine::createObject(std::string_view name, Transform* parent) {
    std::unique_ptr<GameObject> shell;
    Shells* from = building_ > 0 && !templateSpares_[building_ - 1].shells.empty()
                       ? &templateSpares_[building_ - 1].shells
                       : &spareObjects_;
    // More copies of something alive at once than ever before: another template's spare shells
    // serve before a new one is made (the one with the most beyond what was made ahead for it,
    // which can best spare one).
    if (from->empty()) {
        std::size_t most = 0;
        for (TemplateSpares& entry : templateSpares_)
            if (entry.shells.size() > entry.kept + most) {
                most = entry.shells.size() - entry.kept;
                from = &entry.shells;
            }
    }
    if (!from->empty()) {
        shell = std::move(from->back());
        from->pop_back();
        renew(*shell, name);
    } else {
        shell = std::make_unique<GameObject>(*this, std::string(name));
        ++shellsMade_;
    }
    if (building_ > 0) giveRoom(*shell, templateSpares_[building_ - 1]);
    shell->listIndex_ = objects_.size();
    objects_.push_back(std::move(shell));
    GameObject& o = *objects_.back();
    if (parent) o.transform().setParent(parent, false);
    return o;
}

Engine::TemplateSpares& Engine::sparesOf(const Template& recipe) {
    for (TemplateSpares& entry : templateSpares_)
        if (entry.recipe == &recipe) return entry;
    TemplateSpares& entry = templateSpares_.emplace_back(TemplateSpares{&recipe, Shells{}});
    entry.shells.reserve(64);  // the copies of one template alive at once are few
    entry.memory = componentMemory::acquire();
    return entry;
}

// Room in both lists for the template's longest (a no-op once a shell has it): parts of a copy
// do not always get back the shell they had, so every shell a template holds must fit any part.
void Engine::giveRoom(GameObject& shell, const TemplateSpares& spares) {
    if (shell.components_.capacity() < spares.componentRoom)
        shell.components_.reserve(spares.componentRoom);
    if (shell.transform_.children_.capacity() < spares.childRoom)
        shell.transform_.children_.reserve(spares.childRoom);
}

// A scene's templates may go with it, and a later one could be made at the same address: the
// shells kept for them become everyone's. The next scene makes its own spares again.
void Engine::forgetTemplateSpares() {
    for (TemplateSpares& entry : templateSpares_) {
        for (auto& shell : entry.shells)
            spareObjects_.push_back(std::move(shell));
        componentMemory::release(entry.memory);
    }
    templateSpares_.clear();
}

void Engine::makeSpares(const Template& recipe, std::size_t copies) {
    if (copies == 0) return;
    // Asked while a scene is built: made once it is built and its hooks have run, so that the
    // components the scene itself makes meanwhile cannot take the memory the spares leave free.
    if (constructionDepth_ > 0) {
        pendingSpares_.emplace_back(&recipe, copies);
        return;
    }
    // Built inside a construction and retired before it ends: no hook of the copies runs, and
    // nothing of the game sees them.
    Construction scope(*this);
    std::vector<GameObject*> roots;
    roots.reserve(copies);
    for (std::size_t i = 0; i < copies; ++i)
        roots.push_back(&instantiateRoot(recipe));
    std::size_t componentRoom = 0, childRoom = 0;
    forEachInTree(*roots.front(), [&](GameObject& o) {
        componentRoom = std::max(componentRoom, o.components_.size());
        childRoom = std::max(childRoom, o.transform_.childCount());
    });
    for (GameObject* root : roots)
        destroyNow(*root);
    TemplateSpares& spares = sparesOf(recipe);
    spares.kept = std::max(spares.kept, spares.shells.size());
    spares.componentRoom = std::max(spares.componentRoom, componentRoom);
    spares.childRoom = std::max(spares.childRoom, childRoom);
    // Its shells, and those of copies made before it knew the room (a scene's first ground
    // piece, whose shells come back to it when that copy goes), get it now rather than in play.
    for (auto& shell : spares.shells)
        giveRoom(*shell, spares);
    for (std::size_t i = 0; i < objects_.size(); ++i)
        if (GameObject* o = objects_[i].get(); o && o->madeBy_ == &recipe)
            forEachInTree(*o, [&](GameObject& part) { giveRoom(part, spares); });
}

void Engine::makePendingSpares() {
    if (pendingSpares_.empty()) return;
    std::vector<std::pair<const Template*, std::size_t>> asked;
    asked.swap(pendingSpares_);
    for (const auto& [recipe, copies] : asked)
        makeSpares(*recipe, copies);
}

std::size_t Engine::spareObjectCount() const {
    std::size_t n = spareObjects_.size();
    for (const TemplateSpares& entry : templateSpares_)
        n += entry.shells.size();
    return n;
}

// The root and the recipe's objects take the shells of an earlier copy of the same template
// while there are any. A recipe may copy another template while it builds: that one takes its
// own, and this one's go on after.
GameObject& Engine::instantiateRoot(const Template& recipe) {
    sparesOf(recipe);
    std::size_t entry = 0;
    while (templateSpares_[entry].recipe != &recipe)
        ++entry;
    const std::size_t outer = building_;
    building_ = entry + 1;
    const componentMemory::Use memory(templateSpares_[entry].memory);
    GameObject& root = createObject(recipe.name());
    root.madeBy_ = &recipe;
    recipe.build(root);
    building_ = outer;
    return root;
}

GameObject& Engine::instantiate(const Template& recipe, Transform* parent) {
    Construction scope(*this);
    GameObject& root = instantiateRoot(recipe);
    if (parent) root.transform().setParent(parent, false);
    return root;
}

GameObject& Engine::instantiate(const Template& recipe, const Vec3& position,
                                const Quat& rotation) {
    Construction scope(*this);
    GameObject& root = instantiateRoot(recipe);
    root.transform().setPosition(position);
    root.transform().setRotation(rotation);
    return root;
}

void Engine::destroy(GameObject& object, float delaySeconds) {
    if (delaySeconds > 0.0f) {
        delayed_.addRemoval(object.id(), clock_.gameTime + delaySeconds);
        return;
    }
    if (object.pendingRemoval_) return;
    object.pendingRemoval_ = true;
    removals_.push_back(object.id());
}

void Engine::keepAcrossLoads(GameObject& object) {
    object.transform().root()->gameObject().keepAcrossLoads_ = true;
}

GameObject* Engine::find(std::string_view name) const {
    for (const auto& o : objects_)
        if (o && o->activeInHierarchy() && o->name() == name) return o.get();
    return nullptr;
}

std::size_t Engine::objectCount() const {
    return static_cast<std::size_t>(std::count_if(objects_.begin(), objects_.end(),
                                                  [](const auto& o) { return o != nullptr; }));
}

std::size_t Engine::behaviourCount() const {
    return static_cast<std::size_t>(std::count_if(behaviours_.begin(), behaviours_.end(),
                                                  [](auto* b) { return b != nullptr; }));
}

Camera* Engine::mainCamera() const {
    for (Camera* c : cameras_)
        if (c->gameObject().activeInHierarchy() && c->gameObject().compareTag("MainCamera"))
            return c;
    return nullptr;
}

template <class C>
void Engine::addByCreation(std::vector<C*>& list, C& c) {
    const std::uint64_t order = c.gameObject().creationOrder_;
    auto at = std::upper_bound(list.begin(), list.end(), order, [](std::uint64_t o, const C* m) {
        return o < m->gameObject().creationOrder_;
    });
    list.insert(at, &c);
}
template void Engine::addByCreation(std::vector<MeshRenderer*>&, MeshRenderer&);
template void Engine::addByCreation(std::vector<ParticleEffect*>&, ParticleEffect&);

void Engine::registerBehaviour(Behaviour& b) {
    b.slot_ = behaviours_.size();
    behaviours_.push_back(&b);
    if (constructionDepth_ > 0) {
        b.deferred_ = true;
        deferred_.push_back(&b);
    } else {
        refresh(b);
    }
}

void Engine::releaseDeferred() {
    // Hooks may build more objects; those wait in deferred_ for their own release, which nests
    // this call. Each depth keeps its batch list, so the lists keep their room from copy to copy.
    if (releaseBatches_.size() <= releaseDepth_) releaseBatches_.emplace_back().reserve(32);
    const std::size_t depth = releaseDepth_++;
    releaseBatches_[depth].swap(deferred_);
    for (Behaviour* b : releaseBatches_[depth])
        b->deferred_ = false;
    for (std::size_t i = 0; i < releaseBatches_[depth].size(); ++i)
        refresh(*releaseBatches_[depth][i]);
    releaseBatches_[depth].clear();
    --releaseDepth_;
}

// Bring a behaviour's hooks in line with its object's activation and its own enabled flag.
void Engine::refresh(Behaviour& b) {
    if (b.destroyed_ || b.deferred_) return;
    GameObject& o = b.gameObject();
    if (!o.activeInHierarchy()) {
        if (b.live_) {
            b.live_ = false;
            b.onDisable();
        }
        routines_.stopAll(b);  // deactivation ends routines, even of a disabled behaviour
        return;
    }
    if (!b.created_) {
        b.created_ = true;
        b.onCreate();
        if (b.destroyed_ || !o.activeInHierarchy()) return;
    }
    if (b.enabled_ && !b.live_) {
        b.live_ = true;
        b.onEnable();
        if (b.live_ && !b.started_ && !b.startQueued_) {
            b.startQueued_ = true;
            startQueue_.push_back(&b);
        }
    } else if (!b.enabled_ && b.live_) {
        b.live_ = false;
        b.onDisable();
    }
}

void Engine::activationChanged(GameObject& root) {
    // Update the flags of the whole subtree first, so hooks see a consistent tree, then run the
    // hooks of every object whose state changed.
    // A hook that changes another object's activation nests this call, which may grow scratch_:
    // index this depth's list afresh instead of holding a reference across hooks.
    if (scratch_.size() <= scratchDepth_) scratch_.emplace_back().reserve(32);
    const std::size_t depth = scratchDepth_++;
    scratch_[depth].clear();
    auto walk = [&](auto& self, GameObject& o) -> void {
        const Transform* p = o.transform().parent();
        const bool now = o.activeSelf_ && (!p || p->gameObject().activeInHierarchy_);
        if (now == o.activeInHierarchy_) return;
        o.activeInHierarchy_ = now;
        scratch_[depth].push_back(&o);
        for (std::size_t i = 0; i < o.transform().childCount(); ++i)
            self(self, o.transform().child(i)->gameObject());
    };
    walk(walk, root);
    for (std::size_t i = 0; i < scratch_[depth].size(); ++i) {
        GameObject* o = scratch_[depth][i];
        for (std::size_t k = 0; k < o->components_.size(); ++k)
            if (auto* b = dynamic_cast<Behaviour*>(o->components_[k].get())) refresh(*b);
    }
    scratch_[depth].clear();
    --scratchDepth_;
}

// A shell from the spares made into what a new object is: the next id and creation place, the
// name given, every other field as GameObject and Transform start them. Its lists are empty
// already (retire), and keep their room.
void Engine::renew(GameObject& o, std::string_view name) {
    o.id_ = registry_.add(&o);
    o.creationOrder_ = objectsMade_++;
    o.name_.assign(name);
    o.tag_.assign("Untagged");
    o.layer_ = 0;
    o.activeSelf_ = true;
    o.activeInHierarchy_ = true;
    o.keepAcrossLoads_ = false;
    o.pendingRemoval_ = false;
    o.madeBy_ = nullptr;
    Transform& t = o.transform_;
    t.parent_ = nullptr;
    t.localPosition_ = Vec3(0, 0, 0);
    t.localRotation_ = Quat(1, 0, 0, 0);
    t.localScale_ = Vec3(1, 1, 1);
    t.stale_ = Transform::kAll;  // no children: nothing below to mark
}

// A removed object becomes a spare: its handles read as absent from here on (its id leaves the
// registry, and the next id of its slot has a new generation), its components are freed.
void Engine::retire(GameObject& o, Shells& spares) {
    registry_.remove(o.id_);
    o.id_ = ObjectId{};
    o.components_.clear();
    o.transform_.children_.clear();
    o.transform_.parent_ = nullptr;
    spares.push_back(std::move(objects_[o.listIndex_]));
}

void Engine::destroyNow(GameObject& root) {
    // A hook below may remove or deactivate more, nesting a walk: index this depth's list afresh.
    if (scratch_.size() <= scratchDepth_) scratch_.emplace_back().reserve(32);
    const std::size_t depth = scratchDepth_++;
    scratch_[depth].clear();
    auto tree = [&]() -> std::vector<GameObject*>& { return scratch_[depth]; };
    auto collect = [&](auto& self, GameObject& o) -> void {
        tree().push_back(&o);
        for (std::size_t i = 0; i < o.transform().childCount(); ++i)
            self(self, o.transform().child(i)->gameObject());
    };
    collect(collect, root);
    auto behavioursOf = [](GameObject& o, auto&& fn) {
        for (std::size_t k = 0; k < o.components_.size(); ++k)
            if (auto* b = dynamic_cast<Behaviour*>(o.components_[k].get())) fn(*b);
    };
    for (std::size_t i = 0; i < tree().size(); ++i) {
        GameObject* o = tree()[i];
        o->pendingRemoval_ = true;
        behavioursOf(*o, [](Behaviour& b) {
            if (b.live_ && !b.destroyed_) {
                b.live_ = false;
                b.onDisable();
            }
        });
    }
    for (std::size_t i = 0; i < tree().size(); ++i)
        behavioursOf(*tree()[i], [](Behaviour& b) {
            if (b.created_ && !b.destroyed_) b.onDestroy();
        });
    for (std::size_t i = 0; i < tree().size(); ++i) {
        GameObject* o = tree()[i];
        behavioursOf(*o, [&](Behaviour& b) {
            b.destroyed_ = true;
            routines_.stopAll(b);
            delayed_.cancel(b, nullptr);
            behaviours_[b.slot_] = nullptr;
            std::replace(startQueue_.begin(), startQueue_.end(), &b,
                         static_cast<Behaviour*>(nullptr));
            std::erase(deferred_, &b);
        });
        for (auto& c : o->components_)
            c->detached();
    }
    if (Transform* p = root.transform().parent()) {
        std::erase(p->children_, &root.transform());
        root.transform().parent_ = nullptr;
    }
    // Retire the objects: their handles now read as absent. The last retired is the first
    // reused, so the next copy of the same template gets back the root's shell for its root.
    Shells& spares = root.madeBy_ ? sparesOf(*root.madeBy_).shells : spareObjects_;
    for (std::size_t i = tree().size(); i-- > 0;)
        retire(*tree()[i], spares);
    tree().clear();
    --scratchDepth_;
    needsCompaction_ = true;
}

void Engine::flushRemovals() {
    while (!removals_.empty()) {
        removalScratch_.clear();
        removalScratch_.swap(removals_);
        for (ObjectId id : removalScratch_)
            if (GameObject* o = registry_.find(id)) destroyNow(*o);
    }
}

void Engine::compact() {
    if (!needsCompaction_) return;
    needsCompaction_ = false;
    std::erase(objects_, nullptr);
    for (std::size_t i = 0; i < objects_.size(); ++i)
        objects_[i]->listIndex_ = i;
    std::erase(behaviours_, nullptr);
    for (std::size_t i = 0; i < behaviours_.size(); ++i)
        behaviours_[i]->slot_ = i;
}

void Engine::removeSceneObjects() {
    flushRemovals();
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        GameObject* o = objects_[i].get();
        if (o && !o->transform().parent() && !o->keepAcrossLoads_) destroyNow(*o);
    }
    flushRemovals();
    compact();
    forgetTemplateSpares();
}

void Engine::runPendingStarts() {
    for (std::size_t i = 0; i < startQueue_.size(); ++i) {
        Behaviour* b = startQueue_[i];
        if (!b) continue;
        b->startQueued_ = false;
        if (b->started_ || !b->isActiveAndEnabled()) continue;
        b->started_ = true;
        b->onStart();
    }
    startQueue_.clear();
}

void Engine::dispatchTriggerEnter(Collider& self, Collider& other) {
    auto send = [&](GameObject& o) {
        for (std::size_t k = 0; k < o.components_.size(); ++k)
            if (auto* b = dynamic_cast<Behaviour*>(o.components_[k].get()))
                if (b->isActiveAndEnabled()) b->onTriggerEnter(other);
    };
    GameObject& own = self.gameObject();
    send(own);
    if (RigidBody* rb = self.attachedRigidBody())
        if (&rb->gameObject() != &own && rb->gameObject().activeInHierarchy())
            send(rb->gameObject());
}

void Engine::setFocus(bool hasFocus) {
    focus_ = hasFocus;
    for (std::size_t i = 0; i < behaviours_.size(); ++i)
        if (Behaviour* b = behaviours_[i]; b && b->isActiveAndEnabled())
            b->onFocusChanged(hasFocus);
}

void Engine::addFrameService(FrameService& service) {
    if (std::find(frameServices_.begin(), frameServices_.end(), &service) == frameServices_.end())
        frameServices_.push_back(&service);
}

void Engine::removeFrameService(FrameService& service) {
    std::replace(frameServices_.begin(), frameServices_.end(), &service,
                 static_cast<FrameService*>(nullptr));
}

void Engine::setPaused(bool paused) {
    for (std::size_t i = 0; i < behaviours_.size(); ++i)
        if (Behaviour* b = behaviours_[i]; b && b->isActiveAndEnabled()) b->onPauseChanged(paused);
}

void Engine::step(float rawDeltaSeconds) {
    // While music plays through a device, its heard position paces the frame.
    // Read on every frame a device plays, so positions can be told as heard (AudioSource::
    // heardTime) also on a frame whose song has just ended or is about to start again.
    double heard = 0.0;
    const bool heardNow = heard_ && mixer_.deviceDriven() && heard_->heardSeconds(&heard);
    heardThisFrame_ = heardNow ? heard_ : nullptr;
    const bool follow = heardNow && mixer_.clipPlaying();
    clock_.advance(
        clockSync_.correct(rawDeltaSeconds, follow, heard, clock_.maximumDeltaTime));  // 1
    deviceClock_->advance(clock_.unscaledDeltaTime);
    // Outside services on real time; one may remove itself (or another) while it runs.
    for (std::size_t i = 0; i < frameServices_.size(); ++i)
        if (FrameService* s = frameServices_[i]) s->advance(*this, clock_.unscaledDeltaTime);
    std::erase(frameServices_, nullptr);
    input_.sample();                           // 2
    runPendingStarts();                        // 3
    physics_.step(clock_.deltaTime, *this);    // 4
    const std::size_t n = behaviours_.size();  // 5 (created this frame: next frame)
    for (std::size_t i = 0; i < n && i < behaviours_.size(); ++i)
        if (Behaviour* b = behaviours_[i];
            b && !b->noUpdate_ && b->started_ && b->isActiveAndEnabled())
            b->update();
    delayed_.tick(clock_.gameTime, *this);  // 6
    routines_.tick(clock_);
    const std::size_t m = behaviours_.size();  // 7
    for (std::size_t i = 0; i < m && i < behaviours_.size(); ++i)
        if (Behaviour* b = behaviours_[i];
            b && !b->noLateUpdate_ && b->started_ && b->isActiveAndEnabled())
            b->lateUpdate();
    mixer_.update();                           // 8: the sources' changes,
    mixer_.advance(clock_.unscaledDeltaTime);  // rendered headless (unscaled time)
    flushRemovals();                           // 9
    compact();
    scenes_.endOfFrame();
}

}  // namespace engine
