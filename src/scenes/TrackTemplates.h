#pragma once
// Templates of the track: still and moving platforms, the pickups and the hurdles.

#include <cstddef>

#include "platform/engine/Math.h"
#include "platform/engine/Template.h"

namespace scenes {

// The top of each kind of platform (its trim, with the centre mark): the face a character lands
// on, so every character must stand out on it (Characters.h, kStandOut). The still one was a teal
// that the teal Cubo melted into, the moving one a pale orange close to Pip.
inline constexpr engine::Vec4 kStillPlatformTop{0.80f, 0.92f, 1.0f, 1.0f};   // ice
inline constexpr engine::Vec4 kMovingPlatformTop{0.75f, 1.0f, 0.35f, 1.0f};  // lime

engine::TemplateRef stillPlatformTemplate();
engine::TemplateRef movingPlatformTemplate();
// Entry 0 is the star; 1 to 3 are the jetpack, jump and car pickups.
engine::TemplateRef pickupTemplate(int entry);
// Entry 0 stands at x = +6, entry 1 at x = -6.
engine::TemplateRef hurdleTemplate(int entry);
// A short burst of particles (collected pickups, smashed platforms), made where it happens.
engine::TemplateRef burstTemplate(const char* name);
// The bursts of a collected star and of a collected power-up (the pickups' collectedEffect).
engine::TemplateRef starCollectedTemplate();
engine::TemplateRef powerUpCollectedTemplate();

// How many copies of each thing a run makes as it goes the scene makes ahead, so that play
// never asks the heap for one (Engine::makeSpares): at least as many as are alive at once. An
// effect lasts 3 s, so a landing every frame (the landing benchmark) keeps eight of a kind alive,
// and the car smashes a platform a hop for its whole power-up.
inline constexpr std::size_t kSparePickups = 3;   // of each kind
inline constexpr std::size_t kSpareBursts = 8;    // of each collected pickup's burst
inline constexpr std::size_t kSpareSmashes = 12;  // the car's smashed platforms
inline constexpr std::size_t kSpareHurdles = 2;   // of each side

}  // namespace scenes
