#include "scenes/Scenery.h"

#include <string>
#include <vector>

#include "audio/AudioProcessor.h"
#include "audio/BeatBars.h"
#include "audio/ChangeMaterialColor.h"
#include "audio/RadomParticles.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ParticleEffect.h"
#include "presentation/AccessibilityLook.h"
#include "presentation/BeatGlowPresenter.h"
#include "presentation/MapAtmosphere.h"
#include "presentation/SceneryBelt.h"
#include "run/GameManager.h"
#include "scenes/Looks.h"
#include "track/GroudController.h"

namespace scenes {

using engine::GameObject;
using engine::PrimitiveShape;
using engine::Transform;
using engine::Vec3;
using engine::Vec4;

namespace {

constexpr float kGroundTop = -2.5f;  // level with the plane a fall lands on
constexpr float kGroundWidth = 16.0f;

// ---------------------------------------------------------------- the roadside dressing

// A few arrangements per map, laid along `length` units; RadomParticles switches one of them on
// in each slot of the belt.
void neonDressing(engine::Engine& e, Transform* at, float length, int variant) {
    const Palette& p = palette();
    const float side = variant == 0 ? 1.0f : -1.0f;
    for (float z = -0.5f * length + 3.0f; z < 0.5f * length; z += 8.0f) {
        part(e, "Pylon", at, PrimitiveShape::Box, p.scenery, Vec3(side * 10.0f, 3.0f, z),
             Vec3(0.5f, 8.0f, 0.5f));
        part(e, "PylonLight", at, PrimitiveShape::Sphere, p.sceneryAlt, Vec3(side * 10.0f, 7.3f, z),
             Vec3(0.8f));
    }
    part(e, "Ring", at, PrimitiveShape::Cylinder, p.groundEdge, Vec3(-side * 11.0f, 5.0f, 0.0f),
         Vec3(4.0f, 0.15f, 4.0f), Vec3(90.0f, 0.0f, 0.0f));
}

void cityDressing(engine::Engine& e, Transform* at, float length, int variant) {
    const Palette& p = palette();
    int n = 0;
    for (float z = -0.5f * length + 3.0f; z < 0.5f * length; z += 6.0f, ++n) {
        const float h = 6.0f + static_cast<float>((n * 7 + variant * 3) % 5) * 3.0f;
        for (const float side : {-1.0f, 1.0f}) {
            part(e, "Building", at, PrimitiveShape::Box, p.scenery,
                 Vec3(side * 13.0f, kGroundTop + 0.5f * h, z), Vec3(5.0f, h, 5.0f));
            part(e, "Windows", at, PrimitiveShape::Box, p.sceneryAlt,
                 Vec3(side * 10.45f, kGroundTop + 0.55f * h, z), Vec3(0.1f, 0.7f * h, 3.6f));
        }
    }
    part(e, "Lamp", at, PrimitiveShape::Cylinder, p.groundEdge,
         Vec3(variant == 0 ? 8.5f : -8.5f, kGroundTop + 2.0f, 0.0f), Vec3(0.2f, 4.0f, 0.2f));
}

void jungleDressing(engine::Engine& e, Transform* at, float length, int variant) {
    const Palette& p = palette();
    int n = 0;
    for (float z = -0.5f * length + 2.0f; z < 0.5f * length; z += 5.0f, ++n) {
        const float side = (n + variant) % 2 == 0 ? 1.0f : -1.0f;
        const float x = side * (9.5f + static_cast<float>((n * 3 + variant) % 3));
        part(e, "Trunk", at, PrimitiveShape::Cylinder, p.sceneryAlt, Vec3(x, kGroundTop + 1.5f, z),
             Vec3(0.5f, 3.0f, 0.5f));
        part(e, "Canopy", at, PrimitiveShape::Cone, p.scenery, Vec3(x, kGroundTop + 4.5f, z),
             Vec3(3.0f, 4.0f, 3.0f));
    }
    part(e, "Rock", at, PrimitiveShape::Sphere, p.sceneryAlt,
         Vec3(variant == 0 ? -8.5f : 8.5f, kGroundTop + 0.4f, 0.0f), Vec3(1.6f, 1.0f, 1.4f));
}

using Dressing = void (*)(engine::Engine&, Transform*, float, int);
constexpr Dressing kDressings[] = {neonDressing, cityDressing, jungleDressing};
constexpr int kDressingVariants = 2;
// Slots of the belt: 13 of 12 units reach from 30 behind the player to about 125 ahead.
constexpr float kDressingSpacing = 12.0f;
constexpr int kDressingSlots = 13;
// The ground strip keeps a few pieces around the player; each length is made ahead this often,
// so that laying one never asks the heap (Engine::makeSpares).
constexpr std::size_t kSpareGroundPieces = 4;

engine::TemplateRef groundPiece(const char* name, float length) {
    return engine::makeTemplate(name, [length](GameObject& root) {
        engine::Engine& e = root.engine();
        const Palette& p = palette();
        Transform* at = &root.transform();
        // The strip reads a piece's length from its floor's z scale.
        part(e, "floor", at, PrimitiveShape::Box, p.ground, Vec3(0.0f, kGroundTop - 0.25f, 0.0f),
             Vec3(kGroundWidth, 0.5f, length));
        for (const float side : {-1.0f, 1.0f})
            part(e, "Kerb", at, PrimitiveShape::Box, p.groundEdge,
                 Vec3(side * 0.5f * kGroundWidth, kGroundTop + 0.1f, 0.0f),
                 Vec3(0.4f, 0.3f, length));
    });
}

// ---------------------------------------------------------------- far scenery, by map

void neonBackdrop(engine::Engine& e, Transform* at) {
    const Palette& p = palette();
    part(e, "Planet", at, PrimitiveShape::Sphere, p.backdrop, Vec3(-40.0f, 14.0f, 160.0f),
         Vec3(30.0f));
    part(e, "PlanetRing", at, PrimitiveShape::Cylinder, p.groundEdge, Vec3(-40.0f, 14.0f, 160.0f),
         Vec3(52.0f, 0.5f, 52.0f), Vec3(15.0f, 0.0f, 20.0f));
    part(e, "Moon", at, PrimitiveShape::Sphere, p.sceneryAlt, Vec3(45.0f, 18.0f, 170.0f),
         Vec3(8.0f));
}

void cityBackdrop(engine::Engine& e, Transform* at) {
    const Palette& p = palette();
    for (int i = 0; i < 12; ++i) {
        const float x = -66.0f + 12.0f * static_cast<float>(i);
        const float h = 16.0f + static_cast<float>((i * 5) % 7) * 4.0f;
        part(e, "Tower", at, PrimitiveShape::Box, p.backdrop,
             Vec3(x, kGroundTop + 0.5f * h, 150.0f + static_cast<float>(i % 3) * 10.0f),
             Vec3(10.0f, h, 10.0f));
    }
    part(e, "Sun", at, PrimitiveShape::Sphere, p.sceneryAlt, Vec3(30.0f, 20.0f, 200.0f),
         Vec3(14.0f));
}

void jungleBackdrop(engine::Engine& e, Transform* at) {
    const Palette& p = palette();
    for (int i = 0; i < 6; ++i) {
        const float x = -75.0f + 30.0f * static_cast<float>(i);
        const float h = 20.0f + static_cast<float>((i * 3) % 4) * 5.0f;
        part(e, "Mountain", at, PrimitiveShape::Cone, p.backdrop,
             Vec3(x, kGroundTop + 0.5f * h, 170.0f), Vec3(45.0f, h, 45.0f));
    }
    part(e, "Waterfall", at, PrimitiveShape::Box, p.sceneryAlt, Vec3(0.0f, 6.0f, 168.0f),
         Vec3(6.0f, 18.0f, 1.0f));
}

using Backdrop = void (*)(engine::Engine&, Transform*);
constexpr Backdrop kBackdrops[] = {neonBackdrop, cityBackdrop, jungleBackdrop};

// Drifting specks in the air of a map; one of them is switched on per visit.
struct Weather {
    const char* name;
    Vec3 color;
    int count;
};
constexpr Weather kWeather[3][2] = {
    {{"Sparks", {0.3f, 0.9f, 1.0f}, 60}, {"StarDust", {1.0f, 0.8f, 1.0f}, 120}},
    {{"Rain", {0.7f, 0.8f, 0.95f}, 200}, {"Pollen", {1.0f, 0.95f, 0.7f}, 40}},
    {{"Fireflies", {0.9f, 1.0f, 0.3f}, 50}, {"Leaves", {0.4f, 0.8f, 0.2f}, 40}},
};

void buildMaps(engine::Engine& e, game::GameManager& gm, GameObject& player,
               game::ChangeMaterialColor& beatColors) {
    const Palette& p = palette();
    game::MapAtmosphere::forget();
    for (std::size_t map = 0; map < kMaps.size(); ++map) {
        const MapStyle& style = kMaps[map];
        const std::string index = std::to_string(map);

        // The far scenery rides with the player: it stays on the horizon.
        GameObject& scenery = group(e, "MapScenery" + index, &player.transform());
        kBackdrops[map](e, &scenery.transform());
        auto& weather = scenery.addComponent<game::RadomParticles>();
        for (const Weather& w : kWeather[map]) {
            GameObject& o = group(e, w.name, &scenery.transform(), Vec3(0.0f, 4.0f, 20.0f), false);
            auto& fx = o.addComponent<engine::ParticleEffect>();
            fx.color = w.color;
            fx.particleCount = w.count;
            fx.duration = 1.0e6f;  // for the whole visit
            fx.play();
            weather.gos.emplace_back(o);
        }
        scenery.setActive(false);
        gm.maps.emplace_back(scenery);

        // The map's look, on from the menu on for the stored map.
        GameObject& look = e.createObject("MapObjects" + index);
        auto& atmosphere = look.addComponent<game::MapAtmosphere>();
        atmosphere.mapIndex = static_cast<int>(map);
        atmosphere.clearColor = style.clear;
        atmosphere.fogColor = style.fog;
        atmosphere.fogDensity = style.fogDensity;
        atmosphere.tints = {{p.ground, style.ground},
                            {p.groundEdge, style.groundEdge},
                            {p.scenery, style.scenery},
                            {p.sceneryAlt, style.sceneryAlt},
                            {p.backdrop, style.backdrop}};
        atmosphere.beatColors = engine::Ref<game::ChangeMaterialColor>(beatColors);
        atmosphere.beatPalette.assign(style.beat.begin(), style.beat.end());
        look.setActive(false);
        gm.currentMap.emplace_back(look);
    }
}

}  // namespace

void buildScenery(engine::Engine& e, game::GameManager& gm, GameObject& player, GameObject& track) {
    const Palette& p = palette();

    // The beat detector listens to the song as it plays.
    auto& detector = track.addComponent<game::AudioProcessor>();
    detector.bufferSize = 1024;
    detector.gThresh = 0.1f;

    // An equaliser on the horizon: one bar per band, lowest on the left.
    GameObject& bars = group(e, "SpectrumBars", &player.transform(), Vec3(0.0f, kGroundTop, 42.0f));
    auto& spectrum = bars.addComponent<game::SpectrumEffects>();
    spectrum.height =
        300.0f;  // the bands run to about 0.03 on the bundled music: bars up to ~9 high
    spectrum.width = 1.4f;
    for (int i = 0; i < 12; ++i) {
        GameObject& bar =
            part(e, "Bar" + std::to_string(i), &bars.transform(), PrimitiveShape::Box, p.pulse,
                 Vec3(-11.0f + 2.0f * static_cast<float>(i), 0.0f, 0.0f), Vec3(1.4f, 0.05f, 1.4f));
        spectrum.cubeList.emplace_back(bar);
    }
    // Each beat flashes the bars in one of the map's colours.
    auto& flash = bars.addComponent<game::ChangeMaterialColor>();
    flash.targetMaterial = p.pulse;
    flash.colors.assign(kMaps[0].beat.begin(), kMaps[0].beat.end());
    detector.onBeat.bind([c = engine::Ref<game::ChangeMaterialColor>(flash)] {
        if (game::AccessibilityLook::reducedMotionNow()) return;  // no flashing colours
        if (game::ChangeMaterialColor* f = c.get()) f->ChangeColor();
    });

    // And each beat lights the platforms for a moment.
    auto& glow = track.addComponent<game::BeatGlowPresenter>();
    glow.materials = {p.stillPlatform, p.movingPlatform};
    detector.onBeat.bind([g = engine::Ref<game::BeatGlowPresenter>(glow)] {
        if (game::AccessibilityLook::reducedMotionNow()) return;
        if (game::BeatGlowPresenter* b = g.get()) b->Beat();
    });

    // The accessibility settings, and what the colour-blind-safe one recolours: the usual
    // colours as the palette was made, before any scene recoloured it.
    using Recolour = game::AccessibilityLook::Recolour;
    static const std::vector<Recolour> recolours = {
        {p.stillPlatform, p.stillPlatform->color, Vec4(0.34f, 0.71f, 0.91f, 1.0f)},
        {p.movingPlatform, p.movingPlatform->color, Vec4(0.90f, 0.62f, 0.00f, 1.0f)},
        {p.star, p.star->color, Vec4(0.94f, 0.89f, 0.26f, 1.0f)},
        {p.jetpack, p.jetpack->color, Vec4(0.84f, 0.37f, 0.00f, 1.0f)},
        {p.jumpBoost, p.jumpBoost->color, Vec4(0.00f, 0.62f, 0.45f, 1.0f)},
        {p.car, p.car->color, Vec4(0.00f, 0.45f, 0.70f, 1.0f)},
        {p.hurdle, p.hurdle->color, Vec4(0.08f, 0.08f, 0.08f, 1.0f)},
        {p.hurdleStripe, p.hurdleStripe->color, Vec4(1.0f, 1.0f, 1.0f, 1.0f)},
    };
    auto& access =
        group(e, "AccessibilityLook", &track.transform()).addComponent<game::AccessibilityLook>();
    access.palette = recolours;

    buildMaps(e, gm, player, flash);

    // The roadside dressing of each map, on a belt that rides with the player.
    GameObject& beltObj = group(e, "SceneryBelt", &player.transform());
    auto& belt = beltObj.addComponent<game::SceneryBelt>();
    belt.spacing = kDressingSpacing;
    belt.behind = 30.0f;
    for (std::size_t map = 0; map < kMaps.size(); ++map) {
        std::vector<engine::ObjectRef>& set = belt.sets.emplace_back();
        for (int slot = 0; slot < kDressingSlots; ++slot) {
            GameObject& holder =
                group(e, "Dressing" + std::to_string(map) + "_" + std::to_string(slot), nullptr);
            auto& pick = holder.addComponent<game::RadomParticles>();
            for (int v = 0; v < kDressingVariants; ++v) {
                GameObject& arrangement = group(e, "Arrangement" + std::to_string(v),
                                                &holder.transform(), Vec3(0.0f), false);
                kDressings[map](e, &arrangement.transform(), kDressingSpacing, v);
                pick.gos.emplace_back(arrangement);
            }
            set.emplace_back(holder);
        }
    }

    // The ground strip, laid around the player as it goes; long pieces, so few are made in a run.
    GameObject& strip = group(e, "GroundStrip", &player.transform());
    auto& ground = strip.addComponent<game::GroudController>();
    ground.availableRooms = {groundPiece("GroundPiece40", 40.0f),
                             groundPiece("GroundPiece50", 50.0f),
                             groundPiece("GroundPiece60", 60.0f)};
    for (const engine::TemplateRef& t : ground.availableRooms)
        e.makeSpares(*t, kSpareGroundPieces);
    // One piece already lies behind the start, under the camera.
    GameObject& first = e.instantiate(*ground.availableRooms[2], Vec3(0.0f, 0.0f, -30.0f),
                                      engine::Quat(1, 0, 0, 0));
    ground.currentRooms.emplace_back(first);
}

}  // namespace scenes
