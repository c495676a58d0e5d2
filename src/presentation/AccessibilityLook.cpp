/*
 * Copies the stored accessibility flags into the scene's look and recolours the listed materials
 * to match. A switch writes its flag to the store before calling Apply, which reads all three back
 * from there, so the store decides and the look only mirrors it.
 */
#include "presentation/AccessibilityLook.h"

#include <algorithm>
#include <cmath>

#include "menu/StoredProgress.h"

namespace game {

void AccessibilityLook::onCreate() {
    Singleton<AccessibilityLook>::onCreate();
    Apply();
}

void AccessibilityLook::Apply() {
    engine::Store& store = engine().store();
    colorBlindSafe = StoredProgress::isFlagSet(store, StoredProgress::kColorBlindSafe);
    reducedMotion = StoredProgress::isFlagSet(store, StoredProgress::kReducedMotion);
    largeText = StoredProgress::isFlagSet(store, StoredProgress::kLargeText);
    // Writes the usual colour too, so switching the setting off undoes the recolouring.
    for (const Recolour& r : palette)
        if (r.material) r.material->color = colorBlindSafe ? r.safe : r.usual;
}

void AccessibilitySwitch::onEnable() {
    show(StoredProgress::isFlagSet(engine().store(), settingName));
}

void AccessibilitySwitch::Flip() {
    const bool isOn = !StoredProgress::isFlagSet(engine().store(), settingName);
    engine().store().setInt(settingName, isOn ? 1 : 0);
    show(isOn);
    if (AccessibilityLook* look = AccessibilityLook::Instance()) look->Apply();
}

void AccessibilitySwitch::show(bool isOn) {
    if (engine::GameObject* picture = on.get()) picture->setActive(isOn);
    if (engine::GameObject* picture = off.get()) picture->setActive(!isOn);
}

namespace presentation {
// Size 40 at scale 1.25 wants 50, but a height of 54 has room for 45, so 45 is drawn; a height of
// 30 leaves it at 40. The small addition keeps rounding from turning 45 into 44.
int drawnFontSize(int fontSize, float textScale, float rectHeight) {
    if (fontSize <= 0 || textScale <= 1.0f) return fontSize;
    // A line of text stands about 1.2 times its size.
    const int room = static_cast<int>(std::floor(rectHeight / 1.2f + 1e-3f));
    const int wanted = static_cast<int>(std::lround(static_cast<float>(fontSize) * textScale));
    return std::max(fontSize, std::min(wanted, room));
}
}  // namespace presentation

}  // namespace game
