/*
 * Writes the state of the game, its interface and the simulated services as one line of JSON.
 * stateDump reads the managers, the player, the objects, the services and the store in turn,
 * adding keys to an ordered object so they come out in the order written. One pass over the
 * objects collects the clickable controls, and layout then takes that same list to say where each
 * lies and what covers it. Missing managers, players and music sources appear as null, so a reader
 * finds the same keys in every scene. Floats pass through number or pixels to stay short and
 * valid.
 */
#include "app/StateDump.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <set>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "audio/SoundManager.h"
#include "platform/engine/AudioSource.h"
#include "platform/engine/Engine.h"
#include "platform/engine/TouchRouter.h"
#include "platform/engine/Ui.h"
#include "platform/engine/UiTree.h"
#include "platform/services/ServiceCovers.h"
#include "platform/services/ServiceSimulation.h"
#include "player/Player.h"
#include "run/GameManager.h"

namespace app {
namespace {

using Json = nlohmann::ordered_json;

// A float as its shortest decimal text reads back: 0.3f dumps as 0.3, not 0.30000001192092896.
double shortest(float v) {
    char buffer[32];
    // to_chars writes the fewest digits that still identify the float but no terminator, which
    // strtod needs. The longest such text is far shorter than the buffer, so there is room for it.
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
    *r.ptr = '\0';
    return std::strtod(buffer, nullptr);
}

// Only NaN differs from itself, and an infinity minus itself is NaN, so the two tests catch every
// value JSON cannot hold.
Json number(float v) {
    // JSON has no infinities or NaN; they show as null rather than as a broken line.
    if (v != v || v - v != 0.0f) return nullptr;
    return shortest(v);
}

// Pixels to the hundredth (the layout's sums leave float dust), as whole numbers where whole.
Json pixels(float v) {
    if (!std::isfinite(v)) return nullptr;
    // 12.3449 becomes 1234 hundredths and prints as 12.34; 12.0003 becomes 1200, a multiple of
    // 100, and prints as the integer 12. A tiny negative such as -0.001 comes out as plain 0
    // rather than -0.0.
    const double hundredths = std::round(static_cast<double>(v) * 100.0);
    if (std::fmod(hundredths, 100.0) == 0.0) return static_cast<std::int64_t>(hundredths / 100.0);
    return hundredths / 100.0;
}

void putRect(Json& j, const engine::Rect& r) {
    j["x"] = pixels(r.min.x);
    j["y"] = pixels(r.min.y);
    j["w"] = pixels(r.size.x);
    j["h"] = pixels(r.size.y);
}

// The walk starts at the object itself, so an object counts as within itself.
bool isWithin(const engine::GameObject& object, const engine::GameObject& ancestor) {
    for (const engine::Transform* t = &object.transform(); t; t = t->parent())
        if (&t->gameObject() == &ancestor) return true;
    return false;
}

// Shared edges count as inside, so a picture of exactly the same size hides what it lies on.
bool holds(const engine::Rect& outer, const engine::Rect& inner) {
    return outer.min.x <= inner.min.x && outer.min.y <= inner.min.y &&
           outer.max().x >= inner.max().x && outer.max().y >= inner.max().y;
}

// Pictures at least this opaque hide what lies wholly beneath them.
constexpr float kHidingAlpha = 0.5f;

// What a player can meet on the screen, where: the clickable controls (in the order of
// `controls`) with what would take a press at each one's centre instead and whether they are out
// of sight, the texts that show and the visible banners. Hit-tested by the touch router a finger
// goes through.
Json layout(engine::Engine& e, const std::vector<const engine::GameObject*>& controls) {
    engine::TouchRouter& touch = e.touch();
    touch.refresh();
    const engine::UiTree& tree = touch.tree();
    const std::vector<engine::UiItem>& items = tree.items();
    // One full-screen cover puts the whole interface out of sight, so this is worked out once
    // rather than for each item.
    bool serviceScreen = false;
    for (const engine::ScreenCover& cover : touch.covers())
        serviceScreen = serviceScreen || cover.fullScreen;
    // Out of sight: under a full-screen overlay of the services, or wholly beneath a picture of
    // another part of the interface drawn after it.
    auto hidden = [&](const engine::UiItem& item) {
        if (serviceScreen) return true;
        // Walks from the item after this one to the end of the list, so item must be an element of
        // items, not a copy. A picture at alpha 0.5 or more hides; one at 0.4 merely tints.
        // Pictures belonging to the item's own children are passed over, or a button would be
        // hidden by its own icon.
        for (const engine::UiItem* o = &item + 1; o != items.data() + items.size(); ++o)
            if (o->image && o->image->color.w >= kHidingAlpha && holds(o->rect, item.rect) &&
                !isWithin(*o->object, *item.object))
                return true;
        return false;
    };

    Json placed = Json::array();
    // Controls keep their place in the list even when they have no rectangle, so the entries line
    // up one for one with the "controls" names.
    for (const engine::GameObject* o : controls) {
        Json c;
        c["name"] = o->name();
        const engine::UiItem* item = tree.itemOf(*o);
        if (!item) {
            // A button with no rectangle has no place a finger could find.
            c["x"] = nullptr;
            c["y"] = nullptr;
            c["w"] = nullptr;
            c["h"] = nullptr;
            c["coveredBy"] = "noRectangle";
            c["hidden"] = false;
            placed.push_back(std::move(c));
            continue;
        }
        putRect(c, item->rect);
        // reach looks at the centre alone, while hidden looks at the whole rectangle. A control
        // half under a popup can therefore name what covers it and still have hidden false.
        const engine::TouchRouter::Reach reach = touch.reach(*item);
        switch (reach.kind) {
            case engine::TouchRouter::Reach::Kind::Reached:
                c["coveredBy"] = nullptr;
                break;
            case engine::TouchRouter::Reach::Kind::OffScreen:
                c["coveredBy"] = "offScreen";
                break;
            case engine::TouchRouter::Reach::Kind::Covered:
                c["coveredBy"] = std::string(reach.coveredBy);
                break;
        }
        c["hidden"] = hidden(*item);
        placed.push_back(std::move(c));
    }
    Json texts = Json::array();
    // Stricter than the "texts" object of stateDump: empty, fully transparent and hidden texts are
    // left out, and repeated names each get their own entry.
    for (const engine::UiItem& item : items) {
        if (!item.text || item.text->text.empty() || item.text->color.w <= 0.0f) continue;
        if (hidden(item)) continue;
        Json t;
        t["name"] = item.object->name();
        putRect(t, item.rect);
        texts.push_back(std::move(t));
    }
    Json banners = Json::array();
    for (const engine::ScreenCover& cover : touch.covers())
        if (cover.name == services::kBannerCover) {
            Json b;
            putRect(b, cover.rect);
            banners.push_back(std::move(b));
        }
    // The JSON library reads a list of pairs that each start with a string as an object, so this
    // builds three keys, not nested arrays.
    return {{"controls", std::move(placed)},
            {"texts", std::move(texts)},
            {"banners", std::move(banners)}};
}

constexpr std::string_view kPanelWords[] = {"Panel", "Menu",  "Screen", "Tutorial", "Shop",
                                            "Popup", "Offer", "Result", "Splash",   "Rewards",
                                            "HUD",   "Promo", "About",  "Calendar", "Dialog"};

}  // namespace

// Nothing marks an object as a panel, so it is judged by its parts and its name: it needs a
// rectangle, must not be a button, text or scroll bar, and must contain one of the words. The
// match is case-sensitive and may fall anywhere in the name: "ShopPanel" passes, "shoppanel" does
// not.
bool isPanel(const engine::GameObject& o) {
    if (!o.getComponent<engine::UiRect>() || o.getComponent<engine::Button>() ||
        o.getComponent<engine::Text>() || o.getComponent<engine::ScrollBar>())
        return false;
    for (std::string_view word : kPanelWords)
        if (o.name().find(word) != std::string::npos) return true;
    return false;
}

std::string stateDump(engine::Engine& e, const RunnerState& runner, std::string_view label) {
    Json line;
    // Without a label the key is absent rather than empty.
    if (!label.empty()) line["label"] = std::string(label);
    line["frame"] = runner.frame;
    line["scene"] = e.scenes().activeScene();
    line["sceneName"] = std::string(e.scenes().activeSceneName());
    line["timeScale"] = number(e.clock().timeScale);
    line["focus"] = e.hasFocus();
    line["gameMode"] = game::GameManager::gameMode;
    line["failCount"] = game::GameManager::failCount;
    line["watchVid"] = game::GameManager::watchVid;

    game::GameManager* gm = game::GameManager::Instance();
    // The same choice the script runner makes, the manager's player before the first one found, so
    // the dump describes the player that the bot and the hit condition use.
    game::Player* player = gm && gm->player ? gm->player.get() : e.findFirst<game::Player>();
    if (gm) {
        Json run;
        run["gameState"] = static_cast<std::int32_t>(gm->gameState);
        run["score"] = gm->score;
        run["time"] = number(gm->time);
        run["distance"] = gm->distance;
        run["star"] = gm->star;
        run["gameSpeed"] = gm->gameSpeed;
        run["Timer"] = number(gm->Timer);
        run["canRevive"] = gm->canRevive;
        run["canreviveStar"] = gm->canreviveStar;
        run["isTutorialOn"] = gm->isTutorialOn;
        run["gameOverPending"] = gm->gameOverPending();
        run["powerUps"] = {
            {"isFlying", gm->isFlying}, {"isJumpingPU", gm->isJumpingPU}, {"isCarPU", gm->isCarPU}};
        Json markers = Json::array();
        // Lists the positions of the active markers, not their names: with the first and third
        // active, the result is [0,2]. Empty slots are skipped but still count towards the
        // position.
        for (std::size_t i = 0; i < gm->tutEffect.size(); ++i)
            if (const engine::GameObject* m = gm->tutEffect[i].get(); m && m->activeInHierarchy())
                markers.push_back(i);
        run["tutorialMarkers"] = std::move(markers);
        // Copied to the top level before run is moved from; after the move there would be nothing
        // to read.
        line["gameState"] = run["gameState"];
        line["run"] = std::move(run);
    } else {
        line["gameState"] = nullptr;
        line["run"] = nullptr;
    }
    if (player) {
        line["platformHitCount"] = player->platformHitCount;
        line["TotalHit"] = player->TotalHit;
        line["playerZ"] = number(player->transform().position().z);
    } else {
        line["platformHitCount"] = nullptr;
        line["TotalHit"] = nullptr;
        line["playerZ"] = nullptr;
    }

    // The run's song and the menu music: whether each plays, and where.
    Json music = nullptr;
    if (game::SoundManager* sound = game::SoundManager::Instance()) {
        auto source = [](const engine::Ref<engine::AudioSource>& ref) -> Json {
            const engine::AudioSource* a = ref.get();
            if (!a) return nullptr;
            return {{"playing", a->isPlaying()}, {"time", number(a->time())}};
        };
        music = {{"track", source(sound->track)}, {"menu", source(sound->MMtrack)}};
    }
    line["music"] = std::move(music);

    // Panels, clickable controls and texts that show, in creation order; a name that repeats is
    // listed once, with the first text of that name.
    Json panels = Json::array();
    Json controls = Json::array();
    Json texts = Json::object();
    std::set<std::string, std::less<>> seenPanels, seenControls;
    std::vector<const engine::GameObject*> controlObjects;
    e.forEachObject([&](const engine::GameObject& o) {
        if (!o.activeInHierarchy()) return;
        // insert reports true only for a new name, which keeps the first of each and drops
        // repeats.
        if (isPanel(o) && seenPanels.insert(o.name()).second) panels.push_back(o.name());
        // The name is recorded only after the button proves interactable, so a disabled button
        // does not keep a later, usable one of the same name off the list.
        if (const engine::Button* b = o.getComponent<engine::Button>();
            b && b->interactable && seenControls.insert(o.name()).second) {
            controls.push_back(o.name());
            // Pushed together with the name so both lists share one order. The raw pointers are
            // used only within this call.
            controlObjects.push_back(&o);
        }
        // Takes every active text, even an empty or fully transparent one; what a player can see
        // is in the layout instead.
        if (const engine::Text* t = o.getComponent<engine::Text>())
            if (!texts.contains(o.name())) texts[o.name()] = t->text;
    });
    line["panels"] = std::move(panels);
    line["controls"] = std::move(controls);
    line["texts"] = std::move(texts);

    line["bot"] = {{"on", runner.botOn},
                   {"error", number(runner.botError)},
                   {"landings", runner.botLandings},
                   {"perfect", runner.botPerfect},
                   {"misses", runner.botMisses}};

    const services::AdSimulation& ads = services::adSimulation();
    Json banners = Json::array();
    for (const services::AdSimulation::Banner& b : ads.banners())
        banners.push_back({{"exists", b.exists},
                           {"visible", b.visible},
                           {"position", b.position},
                           {"size", b.size},
                           {"unitId", b.unitId}});
    const services::AdSimulation::FullScreen full = ads.fullScreen();
    // Stays null while no full-screen ad is showing, so the network and format of an earlier one
    // are not reported.
    Json fullScreen = nullptr;
    if (full.showing)
        fullScreen = {{"network", full.network == services::AdNetwork::First ? "first" : "second"},
                      {"format", full.format == services::AdFormat::Banner         ? "banner"
                                 : full.format == services::AdFormat::Interstitial ? "interstitial"
                                                                                   : "video"}};
    Json shows = Json::object();
    // Every pair of network and format is written, whether or not it has shown anything, so tests
    // can read a key without checking that it exists.
    for (const auto network : {services::AdNetwork::First, services::AdNetwork::Second}) {
        Json perFormat = Json::object();
        perFormat["banner"] = ads.shows(network, services::AdFormat::Banner);
        perFormat["interstitial"] = ads.shows(network, services::AdFormat::Interstitial);
        perFormat["video"] = ads.shows(network, services::AdFormat::RewardedVideo);
        shows[network == services::AdNetwork::First ? "first" : "second"] = std::move(perFormat);
    }
    line["ads"] = {{"banners", std::move(banners)},
                   {"fullScreen", std::move(fullScreen)},
                   {"shows", std::move(shows)}};
    const services::GameServicesSimulation& games = services::gameServicesSimulation();
    line["gameServices"] = {{"signedIn", games.signedIn()}, {"screen", games.screenShowing()}};

    // The last branch takes whatever is neither an integer nor a float to be a string, and
    // std::get throws otherwise. A further stored type would need a branch of its own.
    Json stored = Json::object();
    for (const auto& [key, value] : e.store().entries()) {
        if (const auto* i = std::get_if<std::int32_t>(&value))
            stored[key] = *i;
        else if (const auto* f = std::get_if<float>(&value))
            stored[key] = number(*f);
        else
            stored[key] = std::get<std::string>(value);
    }
    line["stored"] = std::move(stored);
    line["errors"] = e.log().count(engine::LogLevel::Error);
    // Must come after the pass over the objects, which fills controlObjects.
    line["layout"] = layout(e, controlObjects);
    // Bytes that are not UTF-8 (a hand-edited store) are replaced rather than stopping the dump.
    return line.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace app
