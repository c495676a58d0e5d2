/*
 * Builds the accessibility panel once and leaves it hidden, so opening and closing it only
 * switches the panel object on and off. A table drives the rows: each entry becomes a pressable
 * object with an on face, an off face and a label, plus a line of explanation beneath. The
 * AccessibilitySwitch on each row receives its setting's key and both faces, and a press reaches
 * it through Flip.
 */
#include "scenes/AccessibilityObjects.h"

#include <string>
#include <string_view>

#include "menu/StoredProgress.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Ui.h"
#include "presentation/AccessibilityLook.h"
#include "presentation/PanelFadePresenter.h"
#include "scenes/UiParts.h"

namespace scenes {

using engine::GameObject;
using engine::Vec2;
using engine::Vec4;

GameObject& buildAccessibilityPanel(engine::Engine& e, GameObject& menu) {
    GameObject& panel = e.createObject("AccessibilityPanel", &menu.transform());
    panel.addComponent<engine::UiRect>().stretch();
    panel.addComponent<engine::Image>().color = Vec4(0.03f, 0.02f, 0.08f, 0.94f);
    game::presentation::fadeInOnOpen(panel);
    uiText(e, "AccessibilityTitle", panel, Vec2(0.0f, 300.0f), Vec2(480.0f, 60.0f), "Accessibility",
           40);

    // Each a switch like the menu's others: green when on, grey when off, its name over both.
    struct Switch {
        const char* name;
        std::string_view key;
        const char* words;
        const char* about;
    };
    // Rows appear top to bottom in this order, at y = 170, 20 and -130. A fourth would land at
    // -280, almost on the close button at -300. Each name is also the prefix of its parts, as in
    // ColorBlindSwitchOn and ColorBlindSwitchOff.
    const Switch switches[] = {
        {"ColorBlindSwitch", game::StoredProgress::kColorBlindSafe, "Colour-blind safe",
         "Platforms, pickups and hurdles in colours and stripes told apart without red and green"},
        {"ReducedMotionSwitch", game::StoredProgress::kReducedMotion, "Reduced motion",
         "No camera shake, no flashes on the beat, gentler bursts"},
        {"LargeTextSwitch", game::StoredProgress::kLargeText, "Larger text",
         "Every text a quarter larger where it has room"},
    };
    float y = 170.0f;
    const Vec2 size(400.0f, 72.0f);
    for (const Switch& s : switches) {
        GameObject& sw = uiChild(e, s.name, panel, Vec2(0.0f, y), size);
        GameObject& on = uiChild(e, std::string(s.name) + "On", sw, Vec2(0.0f, 0.0f), size, false);
        on.addComponent<engine::Image>().color = Vec4(0.20f, 0.68f, 0.36f, 1.0f);
        GameObject& off = uiChild(e, std::string(s.name) + "Off", sw, Vec2(0.0f, 0.0f), size);
        off.addComponent<engine::Image>().color = Vec4(0.38f, 0.38f, 0.44f, 1.0f);
        uiText(e, std::string(s.name) + "Label", sw, Vec2(0.0f, 0.0f), size - Vec2(8.0f, 8.0f),
               s.words, 28);
        // A child of the panel, not of the switch, so its position needs the row's own y: 170 - 62
        // = 108 for the first row.
        uiText(e, std::string(s.name) + "About", panel, Vec2(0.0f, y - 62.0f), Vec2(440.0f, 44.0f),
               s.about, 18);
        auto& setting = sw.addComponent<game::AccessibilitySwitch>();
        setting.settingName = std::string(s.key);
        setting.on = engine::ObjectRef(on);
        setting.off = engine::ObjectRef(off);
        // Holds a Ref instead of the local reference, so a press looks the switch up and does
        // nothing if it is gone.
        sw.addComponent<engine::Button>().clicked.bind(
            [st = engine::Ref<game::AccessibilitySwitch>(setting)] {
                if (game::AccessibilitySwitch* t = st.get()) t->Flip();
            });
        y -= 150.0f;
    }
    GameObject& close =
        uiChild(e, "AccessibilityClose", panel, Vec2(0.0f, -300.0f), Vec2(260.0f, 80.0f));
    close.addComponent<engine::Button>().clicked.bind([p = engine::ObjectRef(panel)] {
        if (GameObject* o = p.get()) o->setActive(false);
    });
    uiText(e, "AccessibilityCloseLabel", close, Vec2(0.0f, 0.0f), Vec2(250.0f, 72.0f), "Done", 30);
    // Hidden last, once the whole tree is in place; the caller gets a panel that is ready to be
    // shown.
    panel.setActive(false);
    return panel;
}

}  // namespace scenes
