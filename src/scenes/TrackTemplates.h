#pragma once
// Templates of the track: still and moving platforms, the pickups and the hurdles.

#include "platform/engine/Template.h"

namespace scenes {

engine::TemplateRef stillPlatformTemplate();
engine::TemplateRef movingPlatformTemplate();
// Entry 0 is the star; 1 to 3 are the jetpack, jump and car pickups.
engine::TemplateRef pickupTemplate(int entry);
// Entry 0 stands at x = +6, entry 1 at x = -6.
engine::TemplateRef hurdleTemplate(int entry);
// A short burst of particles (collected pickups, smashed platforms), made where it happens.
engine::TemplateRef burstTemplate(const char* name);

}  // namespace scenes
