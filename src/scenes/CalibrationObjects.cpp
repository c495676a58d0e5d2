/*
 * Assembles the calibration panel and wires it to the CalibrationScreen component that sits on it.
 * The component is created first, then given its audio source, click clip, tap pad and text fields
 * as each is built. Nudge and restart presses go to it through a Ref, while Back only hides the
 * panel. The tree is built once and left hidden, so its parts last from one opening to the next.
 */
#include "scenes/CalibrationObjects.h"

#include <functional>
#include <string>

#include "calibration/CalibrationScreen.h"
#include "platform/engine/AudioSource.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Ui.h"
#include "presentation/PanelFadePresenter.h"
#include "scenes/UiParts.h"

namespace scenes {

using engine::GameObject;
using engine::Vec2;
using engine::Vec4;

namespace {

constexpr Vec4 kShade{0.03f, 0.02f, 0.08f, 0.96f};
constexpr Vec4 kPad{0.22f, 0.16f, 0.48f, 1.0f};
constexpr Vec4 kHint{0.78f, 0.74f, 0.95f, 1.0f};

// Builds a button with its label as a child, named after the button plus "Label" and 6 units
// smaller each way. An empty action leaves the click unbound, for a button whose presses are
// handled elsewhere.
GameObject& labelledButton(engine::Engine& e, const std::string& name, GameObject& parent, Vec2 at,
                           Vec2 size, const std::string& words, int fontSize,
                           std::function<void()> action) {
    GameObject& b = uiChild(e, name, parent, at, size);
    auto& button = b.addComponent<engine::Button>();
    if (action) button.clicked.bind(std::move(action));
    uiText(e, name + "Label", b, Vec2(0.0f, 0.0f), size - Vec2(6.0f, 6.0f), words, fontSize);
    return b;
}

}  // namespace

GameObject& buildCalibrationScreen(engine::Engine& e, GameObject& parent) {
    GameObject& panel = e.createObject("CalibrationPanel", &parent.transform());
    panel.addComponent<engine::UiRect>().stretch();
    game::presentation::fadeInOnOpen(panel);
    panel.addComponent<engine::Image>().color = kShade;  // the menu beneath takes no press
    auto& screen = panel.addComponent<game::CalibrationScreen>();
    auto& source = panel.addComponent<engine::AudioSource>();
    screen.clicks = engine::Ref<engine::AudioSource>(source);
    screen.clickClip = game::makeClickClip(game::calibration::kClickPeriod);
    // The button actions outlive this function, so they copy this Ref and check it on each press.
    const engine::Ref<game::CalibrationScreen> s(screen);

    uiText(e, "CalibrationTitle", panel, Vec2(0.0f, 350.0f), Vec2(400.0f, 60.0f), "Calibrate", 44);
    // The counts come from the calibration constants, so the instructions follow when those
    // change.
    uiText(e, "CalibrationHelp", panel, Vec2(0.0f, 262.0f), Vec2(440.0f, 96.0f),
           "Tap the pad on every click you hear. The first " +
               std::to_string(game::calibration::kIgnoredTaps) + " of " +
               std::to_string(game::calibration::kTaps) + " taps are warm-up.",
           24)
        ->color = kHint;

    // The null action binds no click here; the pad is handed to the screen as tapPad instead.
    GameObject& pad = labelledButton(e, "CalibrationTapPad", panel, Vec2(0.0f, 50.0f),
                                     Vec2(320.0f, 260.0f), "TAP", 56, nullptr);
    pad.addComponent<engine::Image>().color = kPad;
    screen.tapPad = engine::ObjectRef(pad);

    // This text, the status and the offset start empty, and the screen holds a Ref to each.
    screen.tapText =
        uiText(e, "CalibrationTapText", panel, Vec2(0.0f, -118.0f), Vec2(460.0f, 44.0f), "", 24);
    screen.statusText =
        uiText(e, "CalibrationStatus", panel, Vec2(0.0f, -182.0f), Vec2(460.0f, 76.0f), "", 22);

    // Nudge takes a direction in steps, not milliseconds: -1 goes with the "-5 ms" label and 1
    // with "+5 ms". A new step size means changing both labels too.
    labelledButton(e, "CalibrationNudgeDown", panel, Vec2(-170.0f, -266.0f), Vec2(110.0f, 56.0f),
                   "-5 ms", 22, [s] {
                       if (game::CalibrationScreen* c = s.get()) c->Nudge(-1);
                   });
    screen.offsetText =
        uiText(e, "CalibrationOffsetText", panel, Vec2(0.0f, -266.0f), Vec2(210.0f, 56.0f), "", 28);
    labelledButton(e, "CalibrationNudgeUp", panel, Vec2(170.0f, -266.0f), Vec2(110.0f, 56.0f),
                   "+5 ms", 22, [s] {
                       if (game::CalibrationScreen* c = s.get()) c->Nudge(1);
                   });

    labelledButton(e, "CalibrationRestart", panel, Vec2(-105.0f, -362.0f), Vec2(190.0f, 64.0f),
                   "Restart", 26, [s] {
                       if (game::CalibrationScreen* c = s.get()) c->Restart();
                   });
    // Needs only the panel object, so it captures that and calls nothing on the screen component.
    labelledButton(e, "CalibrationBack", panel, Vec2(105.0f, -362.0f), Vec2(190.0f, 64.0f), "Back",
                   26, [ref = engine::ObjectRef(panel)] {
                       if (GameObject* p = ref.get()) p->setActive(false);
                   });
    panel.setActive(false);
    return panel;
}

}  // namespace scenes
