#include "track/GroudController.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"

namespace game {

namespace {

constexpr float kCheckInterval = 0.25f;  // seconds of game time between room checks
// The camera's own default, for a scene that has no main camera to measure.
constexpr float kFallbackOrthographicSize = 5.0f;

// A piece's length: the local z scale of its "floor" child. False when it has no usable one; a
// piece of no length would be laid again and again on the same spot.
bool floorLength(const engine::GameObject& piece, float& length) {
    const engine::Transform* floor = piece.transform().find("floor");
    if (!floor) return false;
    length = floor->localScale().z;
    return std::isfinite(length) && length > 0.0f;
}

}  // namespace

void GroudController::onStart() {
    currentRooms.reserve(currentRooms.size() + 32);  // room for a screenful: no growth in play
    if (const engine::Camera* main = engine().mainCamera()) {
        screenWidthInPoints = 2.0f * main->orthographicSize * main->aspect();
    } else {
        const engine::Screen& screen = engine().screen();
        const float aspect =
            screen.height > 0 ? static_cast<float>(screen.width) / static_cast<float>(screen.height)
                              : 1.0f;
        screenWidthInPoints = 2.0f * kFallbackOrthographicSize * aspect;
        engine().log().error("[GroudController] no main camera to measure; the ground looks " +
                             std::to_string(screenWidthInPoints) + " units ahead and behind.");
    }
    startRoutine(checkRooms());
}

engine::Routine GroudController::checkRooms() {
    for (;;) {
        GenerateRoomIfRequired();
        co_await engine::WaitSeconds{kCheckInterval};
    }
}

void GroudController::GenerateRoomIfRequired() {
    const float z = transform().position().z;
    const float addRoomZ = z + screenWidthInPoints;
    const float removeRoomZ = z - screenWidthInPoints;
    float farthestRoomEndZ = 0.0f;
    bool addRooms = true;

    for (engine::ObjectRef& ref : currentRooms) {
        engine::GameObject* piece = ref.get();
        if (!piece) continue;  // removed elsewhere: dropped from the list below
        float length = 0.0f;
        if (!floorLength(*piece, length)) {
            // Its extent is unknown, so it can neither block nor end the strip; it is left in
            // the scene but no longer managed.
            engine().log().error("[GroudController] ground piece \"" + piece->name() +
                                 "\" has no child \"floor\" with a positive length; it is no "
                                 "longer managed.");
            ref = engine::ObjectRef();
            continue;
        }
        const float start = piece->transform().position().z - 0.5f * length;
        const float end = start + length;
        if (start > addRoomZ) addRooms = false;
        if (end < removeRoomZ) {
            engine().destroy(*piece);
            ref = engine::ObjectRef();
        }
        farthestRoomEndZ = std::max(farthestRoomEndZ, end);
    }
    std::erase_if(currentRooms, [](const engine::ObjectRef& r) { return !r; });

    if (addRooms) AddRoom(farthestRoomEndZ);
}

void GroudController::AddRoom(float farthestRoomEndZ) {
    // Templates that turn out unusable are dropped, so a broken one is reported once and the
    // strip goes on with the rest.
    std::erase_if(availableRooms, [this](const engine::TemplateRef& t) {
        if (t) return false;
        engine().log().error("[GroudController] an empty entry in availableRooms is left out.");
        return true;
    });
    if (availableRooms.empty()) {
        if (!warnedNoRooms_)
            engine().log().error("[GroudController] availableRooms is empty; no ground is laid.");
        warnedNoRooms_ = true;
        return;
    }
    warnedNoRooms_ = false;

    const int count = static_cast<int>(availableRooms.size());
    const std::size_t index = static_cast<std::size_t>(engine().random().range(0, count));
    const engine::TemplateRef recipe = availableRooms[index];
    engine::GameObject& piece =
        engine().instantiate(*recipe, engine::Vec3(0.0f, 0.0f, 0.0f), engine::Quat(1, 0, 0, 0));
    float length = 0.0f;
    if (!floorLength(piece, length)) {
        engine().log().error("[GroudController] ground template \"" + recipe->name() +
                             "\" has no child \"floor\" with a positive length; it is left out.");
        engine().destroy(piece);
        availableRooms.erase(availableRooms.begin() + static_cast<std::ptrdiff_t>(index));
        return;
    }
    piece.transform().setPosition(engine::Vec3(0.0f, 0.0f, farthestRoomEndZ + 0.5f * length));
    currentRooms.emplace_back(piece);
}

}  // namespace game
