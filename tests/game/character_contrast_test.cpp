// Every character stands out against the platforms of every map: a character that melts into
// the face it lands on leaves the player steering blind.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "scenes/Characters.h"
#include "scenes/Looks.h"
#include "scenes/Scenery.h"
#include "scenes/TrackTemplates.h"

namespace {

using engine::Vec4;

TEST(CharacterContrast, TheDistanceSeparatesLikeFromUnlike) {
    EXPECT_FLOAT_EQ(
        scenes::colourDistance(Vec4(0.3f, 0.6f, 0.9f, 1.0f), Vec4(0.3f, 0.6f, 0.9f, 1.0f)), 0.0f);
    EXPECT_FLOAT_EQ(
        scenes::colourDistance(Vec4(0.0f, 0.0f, 0.0f, 1.0f), Vec4(1.0f, 1.0f, 1.0f, 1.0f)), 3.0f);
    // Orange on orange, as Pip stood on the moving slabs.
    EXPECT_LT(scenes::colourDistance(Vec4(1.0f, 0.55f, 0.15f, 1.0f), Vec4(1.0f, 0.55f, 0.2f, 1.0f)),
              scenes::kStandOut);
}

TEST(CharacterContrast, EveryCharacterStandsOutOnEveryFaceOfEveryMapsPlatforms) {
    // The faces a character is seen on: the top of each kind (its trim and centre mark), where it
    // lands, and the slab's sides below.
    const struct {
        const char* name;
        Vec4 color;
    } faces[] = {{"the still slab", scenes::palette().stillPlatform->color},
                 {"the moving slab", scenes::palette().movingPlatform->color},
                 {"the still top", scenes::kStillPlatformTop},
                 {"the moving top", scenes::kMovingPlatformTop}};
    // The camera trails the landing by about this much: the fog there veils both alike.
    constexpr float kViewDistance = 10.0f;
    for (const scenes::MapStyle& map : scenes::kMaps) {
        const float d = kViewDistance * map.fogDensity;
        const float fog = 1.0f - std::exp(-d * d);
        const auto seen = [&](const Vec4& c) { return c + (map.fog - c) * fog; };
        for (const scenes::CharacterStyle& character : scenes::kCharacters)
            for (const auto& face : faces)
                EXPECT_GE(scenes::colourDistance(seen(character.body), seen(face.color)),
                          scenes::kStandOut)
                    << character.name << " on " << face.name << " of " << map.name;
    }
}

}  // namespace
