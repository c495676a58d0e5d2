/*
 * Builds the start scene's interface as one canvas with two stretched panels, the splash and the
 * loading screen, the second inactive at first. Each piece is placed by anchors given as fractions
 * of its parent, with a fixed size. The loading component is added last, once the image, text and
 * panel it refers to exist.
 */
#include "scenes/StartScene.h"

#include <string_view>

#include "menu/EndSplash.h"
#include "menu/LoadingScreen.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Ui.h"
#include "scenes/AdsObjects.h"

namespace scenes {
namespace {

using engine::Vec2;
using engine::Vec4;

// Creates an object with a layout rectangle, at the top level when `parent` is null. Returning the
// rectangle lets callers set the layout at once and reach the object through gameObject().
engine::UiRect& uiObject(engine::Engine& e, std::string_view name, engine::GameObject* parent) {
    return e.createObject(name, parent ? &parent->transform() : nullptr)
        .addComponent<engine::UiRect>();
}

}  // namespace

void buildStartScene(engine::Engine& e) {
    // The coordinator comes with the start scene; the first one is kept from then on and a later
    // copy (the game scene brings one) removes itself.
    buildAdsObjects(e);

    engine::UiRect& canvas = uiObject(e, "Canvas", nullptr);
    canvas.stretch();
    engine::GameObject& canvasObj = canvas.gameObject();

    // Splash, shown from the start.
    engine::UiRect& splash = uiObject(e, "Splash", &canvasObj);
    splash.stretch();
    splash.gameObject().addComponent<engine::Image>().color = Vec4(0.08f, 0.06f, 0.16f, 1.0f);
    splash.gameObject().addComponent<game::EndSplash>();
    engine::UiRect& title = uiObject(e, "Title", &splash.gameObject());
    // Equal anchors pin the box to one point of the parent, so its size stays fixed whatever the
    // screen. With boxes centred on their anchors, the title ends 60 below 0.6 of the height and
    // the tagline starts 30 above 0.5, so they stay apart on a canvas at least 900 high.
    title.anchorMin = title.anchorMax = Vec2(0.5f, 0.6f);
    title.size = Vec2(480.0f, 120.0f);
    auto& titleText = title.gameObject().addComponent<engine::Text>();
    titleText.text = "Velmora";
    titleText.fontSize = 72;
    titleText.color = Vec4(1.0f, 0.84f, 0.2f, 1.0f);
    engine::UiRect& tagline = uiObject(e, "Tagline", &splash.gameObject());
    tagline.anchorMin = tagline.anchorMax = Vec2(0.5f, 0.5f);  // clear of the title's box
    tagline.size = Vec2(480.0f, 60.0f);
    auto& taglineText = tagline.gameObject().addComponent<engine::Text>();
    taglineText.text = "One hop on every beat";
    taglineText.fontSize = 30;

    // Loading screen, hidden until the load of the game scene starts.
    engine::UiRect& screen = uiObject(e, "LoadingScreen", &canvasObj);
    screen.stretch();
    screen.gameObject().addComponent<engine::Image>().color = Vec4(0.05f, 0.05f, 0.10f, 1.0f);
    screen.gameObject().setActive(false);
    // The game's name stays where the splash showed it while the bar fills.
    engine::UiRect& loadingTitle = uiObject(e, "LoadingTitle", &screen.gameObject());
    // Anchor, size, font size and colour repeat the splash title's values; change both together,
    // or the name jumps when one panel replaces the other.
    loadingTitle.anchorMin = loadingTitle.anchorMax = Vec2(0.5f, 0.6f);
    loadingTitle.size = Vec2(480.0f, 120.0f);
    auto& loadingTitleText = loadingTitle.gameObject().addComponent<engine::Text>();
    loadingTitleText.text = "Velmora";
    loadingTitleText.fontSize = 72;
    loadingTitleText.color = Vec4(1.0f, 0.84f, 0.2f, 1.0f);

    engine::UiRect& bar = uiObject(e, "Bar", &screen.gameObject());
    bar.anchorMin = bar.anchorMax = Vec2(0.5f, 0.2f);
    bar.size = Vec2(400.0f, 24.0f);
    bar.gameObject().addComponent<engine::Image>().color = Vec4(0.25f, 0.25f, 0.30f, 1.0f);

    engine::UiRect& fill = uiObject(e, "BarFill", &bar.gameObject());
    // The fill's rectangle always covers the whole bar. Progress shows through the image's fill
    // amount, which grows from the left, and not through a change of width.
    fill.stretch();
    auto& fillImage = fill.gameObject().addComponent<engine::Image>();
    fillImage.color = Vec4(0.98f, 0.78f, 0.20f, 1.0f);
    fillImage.fillDirection = engine::FillDirection::LeftToRight;
    // Starts empty, in step with the "0%" that the text below begins with.
    fillImage.setFillAmount(0.0f);

    engine::UiRect& percent = uiObject(e, "PercentLoadedText", &screen.gameObject());
    percent.anchorMin = percent.anchorMax = Vec2(0.5f, 0.2f);
    // Shares the bar's anchor and is raised by 48: the text's box runs from 24 to 72 above that
    // point and the bar's top is at 12, which leaves a gap of 12.
    percent.anchoredPosition = Vec2(0.0f, 48.0f);
    percent.size = Vec2(200.0f, 48.0f);
    auto& percentText = percent.gameObject().addComponent<engine::Text>();
    percentText.text = "0%";
    percentText.fontSize = 36;

    // A tip while the game scene loads.
    engine::UiRect& tip = uiObject(e, "LoadingTip", &screen.gameObject());
    tip.anchorMin = tip.anchorMax = Vec2(0.5f, 0.45f);
    tip.size = Vec2(480.0f, 90.0f);
    auto& tipText = tip.gameObject().addComponent<engine::Text>();
    tipText.text = "Tip: land on the glowing centre of a platform for a PERFECT.";
    tipText.fontSize = 26;

    // The component sits on the canvas, which stays active, and not on the loading panel, which
    // starts inactive and is handed over as an object to switch.
    auto& loading = canvasObj.addComponent<game::LoadingScreen>();
    loading.barFillRectTransform = engine::Ref<engine::Image>(fillImage);
    loading.percentLoadedText = engine::Ref<engine::Text>(percentText);
    loading.loadingScreenObject = engine::ObjectRef(screen.gameObject());
}

}  // namespace scenes
