#pragma once
// The engine's door for its own parts: cameras, audio sources and mesh renderers joining and
// leaving the engine with their objects, physics raising trigger contacts, the scene manager
// clearing a scene for a load. Only the engine's sources include it (its target defines
// VELMORA_ENGINE_INTERNALS); the game, the front ends and the tests use Engine.h.

#ifndef VELMORA_ENGINE_INTERNALS
#error "EngineInternals.h is for the engine's own sources; use platform/engine/Engine.h"
#endif

#include "platform/engine/Engine.h"

namespace engine {

struct EngineInternals {
    static void addCamera(Engine& e, Camera& c) { e.cameras_.push_back(&c); }
    static void removeCamera(Engine& e, Camera& c) { std::erase(e.cameras_, &c); }
    static void addAudioSource(Engine& e, AudioSource& s) { e.audioSources_.push_back(&s); }
    static void removeAudioSource(Engine& e, AudioSource& s) { std::erase(e.audioSources_, &s); }
    // In the order of their objects' creation, after any earlier one on the same object.
    static void addMeshRenderer(Engine& e, MeshRenderer& r) {
        e.addByCreation(e.meshRenderers_, r);
    }
    static void removeMeshRenderer(Engine& e, MeshRenderer& r) { std::erase(e.meshRenderers_, &r); }
    static void addParticleEffect(Engine& e, ParticleEffect& p) {
        e.addByCreation(e.particleEffects_, p);
    }
    static void removeParticleEffect(Engine& e, ParticleEffect& p) {
        std::erase(e.particleEffects_, &p);
    }
    // Raise onTriggerEnter(other) on self's object and on the body that carries it.
    static void dispatchTriggerEnter(Engine& e, Collider& self, Collider& other) {
        e.dispatchTriggerEnter(self, other);
    }
    // Remove every root object that is not kept across loads, at once, with its hooks.
    static void removeSceneObjects(Engine& e) { e.removeSceneObjects(); }
};

}  // namespace engine
