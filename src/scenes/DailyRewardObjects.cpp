/*
 * Puts together the daily-reward calendar, its panel and the panel's widgets in one pass.
 * buildDailyRewardObjects adds the calendar and its interface to one root object, builds the
 * widget tree under a canvas below that root, and at the end gives the interface references to the
 * widgets. The helpers above it create named children with a UiRect and whatever that kind of
 * widget needs. No day cells are placed here: the interface gets a template for them and the empty
 * grid they belong in.
 */
#include "scenes/DailyRewardObjects.h"

#include <string_view>

#include "menu/DailyRewardUI.h"
#include "menu/DailyRewards.h"
#include "menu/DailyRewardsInterface.h"
#include "menu/StoredProgress.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Template.h"
#include "platform/engine/Ui.h"
#include "presentation/PanelFadePresenter.h"

namespace scenes {
namespace {

using engine::Vec2;
using engine::Vec4;

// Pictures are plain colours here: a reward's picture and a cell's two backgrounds are a Vec4
// each.
constexpr Vec4 kStarPicture{0.98f, 0.80f, 0.20f, 1.0f};
constexpr Vec4 kCharacterPicture{0.55f, 0.35f, 0.95f, 1.0f};
constexpr Vec4 kClaimBackground{0.30f, 0.75f, 0.40f, 1.0f};
constexpr Vec4 kUnclaimBackground{0.30f, 0.30f, 0.36f, 1.0f};

engine::UiRect& uiObject(engine::Engine& e, std::string_view name, engine::GameObject& parent) {
    return e.createObject(name, &parent.transform()).addComponent<engine::UiRect>();
}

// Both anchors sit on one point of the parent, so size is the real size and not a margin around a
// stretched area; (0.5, 0.85) means centred across and 85% of the way up. The text is left empty
// for the caller to set.
engine::Text& textObject(engine::Engine& e, std::string_view name, engine::GameObject& parent,
                         Vec2 anchor, Vec2 size, int fontSize) {
    engine::UiRect& r = uiObject(e, name, parent);
    r.anchorMin = r.anchorMax = anchor;
    r.size = size;
    auto& t = r.gameObject().addComponent<engine::Text>();
    t.fontSize = fontSize;
    return t;
}

// The image and the button share one object, and the label is a child stretched over it, so it
// follows whatever size the button is given.
engine::Button& buttonObject(engine::Engine& e, std::string_view name, engine::GameObject& parent,
                             Vec2 anchor, Vec2 size, std::string_view label) {
    engine::UiRect& r = uiObject(e, name, parent);
    r.anchorMin = r.anchorMax = anchor;
    r.size = size;
    r.gameObject().addComponent<engine::Image>().color = Vec4(0.20f, 0.45f, 0.90f, 1.0f);
    auto& b = r.gameObject().addComponent<engine::Button>();
    engine::UiRect& l = uiObject(e, "Label", r.gameObject());
    l.stretch();
    l.gameObject().addComponent<engine::Text>().text = std::string(label);
    return b;
}

// A day cell: background, day, reward picture and amount.
engine::TemplateRef dayCellTemplate() {
    // Made on the first call and then handed out again. The lambda captures nothing and takes the
    // engine from the root it is given, so it does not depend on the scene that first asked for
    // it.
    static const engine::TemplateRef t =
        engine::makeTemplate("DailyReward", [](engine::GameObject& root) {
            engine::Engine& e = root.engine();
            // The root gets no size here: the grid lays cells out at 146 by 140, and the texts,
            // 136 and 140 wide, stay inside that.
            root.addComponent<engine::UiRect>();
            auto& background = root.addComponent<engine::Image>();
            auto& day = textObject(e, "TextDay", root, Vec2(0.5f, 0.85f), Vec2(136.0f, 28.0f), 22);
            engine::UiRect& picture = uiObject(e, "ImageReward", root);
            picture.anchoredPosition = Vec2(0.0f, 4.0f);
            picture.size = Vec2(48.0f, 48.0f);
            auto& image = picture.gameObject().addComponent<engine::Image>();
            // Wide enough for "New character" on one line.
            auto& amount =
                textObject(e, "TextReward", root, Vec2(0.5f, 0.15f), Vec2(140.0f, 28.0f), 18);
            auto& cell = root.addComponent<game::DailyRewardUI>();
            cell.showRewardName = false;
            cell.textDay = engine::Ref<engine::Text>(day);
            cell.textReward = engine::Ref<engine::Text>(amount);
            cell.imageRewardBackground = engine::Ref<engine::Image>(background);
            cell.imageReward = engine::Ref<engine::Image>(image);
            cell.claimSprite = kClaimBackground;
            cell.unclaimsprite = kUnclaimBackground;
        });
    return t;
}

}  // namespace

void buildDailyRewardObjects(engine::Engine& e) {
    if (game::DailyRewards::_instance) return;  // the calendar of an earlier scene goes on
    engine::GameObject& root = e.createObject("DailyRewards");
    // The calendar first: its creation hook decides whether this copy stays.
    auto& calendar = root.addComponent<game::DailyRewards>();
    calendar.isSingleton = true;
    calendar.keepOpen = true;
    const std::string stars(game::StoredProgress::kStars);
    // One entry per day, in order. The first six add up to 140 stars; the seventh has amount 0, as
    // its reward is a character and not a number of stars.
    calendar.rewards = {
        game::Reward{stars, 10, kStarPicture},
        game::Reward{stars, 15, kStarPicture},
        game::Reward{stars, 20, kStarPicture},
        game::Reward{stars, 25, kStarPicture},
        game::Reward{stars, 30, kStarPicture},
        game::Reward{stars, 40, kStarPicture},
        game::Reward{"New character", 0, kCharacterPicture},  // day 7: character 3
    };
    auto& panel = root.addComponent<game::DailyRewardsInterface>();

    // A child of the root, so it lives as long as the calendar does, while hiding it leaves the
    // calendar and the interface on the root active.
    engine::UiRect& canvas =
        e.createObject("DailyRewardsCanvas", &root.transform()).addComponent<engine::UiRect>();
    canvas.stretch();
    canvas.sortOrder = 10;  // it opens over the menu and its panels
    game::presentation::fadeInOnOpen(canvas.gameObject());
    canvas.gameObject().addComponent<engine::Image>().color = Vec4(0.0f, 0.0f, 0.0f, 0.75f);
    engine::GameObject& canvasObj = canvas.gameObject();

    textObject(e, "DailyRewardsTitle", canvasObj, Vec2(0.5f, 0.9f), Vec2(380.0f, 60.0f), 44).text =
        "Daily rewards";

    // The view holds all three rows of the week (nothing draws outside a view's edges, so a row
    // that did not fit would lie over the texts below); its vertical bar stands to the right.
    engine::UiRect& view = uiObject(e, "ScrollView", canvasObj);
    view.anchorMin = view.anchorMax = Vec2(0.5f, 0.55f);
    // Three rows of 140 with two gaps of 12 make 444, and three columns of 146 with two gaps make
    // 462, inside the 480. That is room for nine cells; a tenth reward would start a fourth row,
    // which no longer fits.
    view.size = Vec2(480.0f, 444.0f);
    engine::UiRect& group = uiObject(e, "DailyRewardsGroup", view.gameObject());
    group.anchorMin = group.anchorMax = group.pivot = Vec2(0.5f, 1.0f);
    group.size = Vec2(480.0f, 444.0f);
    auto& grid = group.gameObject().addComponent<engine::GridLayout>();
    grid.cellSize = Vec2(146.0f, 140.0f);
    grid.spacing = Vec2(12.0f, 12.0f);
    grid.columns = 3;
    engine::UiRect& bar = uiObject(e, "ScrollbarVertical", view.gameObject());
    // The anchors span the view's right edge from bottom to top, so the 0 in size adds nothing to
    // that height and the 16 is the bar's width.
    bar.anchorMin = Vec2(1.0f, 0.0f);
    bar.anchorMax = Vec2(1.0f, 1.0f);
    bar.size = Vec2(16.0f, 0.0f);
    auto& scroll = bar.gameObject().addComponent<engine::ScrollBar>();
    scroll.setValueWithoutNotify(1.0f);

    auto& timeDue =
        textObject(e, "TextTimeDue", canvasObj, Vec2(0.5f, 0.22f), Vec2(500.0f, 40.0f), 22);
    auto& claim =
        buttonObject(e, "ButtonClaim", canvasObj, Vec2(0.5f, 0.13f), Vec2(260.0f, 70.0f), "Claim");
    // Lies exactly over Claim with the same size, so the two cannot be used side by side: one has
    // to be hidden while the other shows. Both are left active here and handed to the interface.
    auto& close =
        buttonObject(e, "ButtonClose", canvasObj, Vec2(0.5f, 0.13f), Vec2(260.0f, 70.0f), "Close");
    auto& closeWindow = buttonObject(e, "ButtonCloseWindow", canvasObj, Vec2(0.92f, 0.95f),
                                     Vec2(60.0f, 60.0f), "X");

    // The popup that shows what was claimed.
    engine::UiRect& popup = uiObject(e, "PanelReward", canvasObj);
    popup.stretch();
    game::presentation::fadeInOnOpen(popup.gameObject());
    popup.gameObject().addComponent<engine::Image>().color = Vec4(0.05f, 0.05f, 0.10f, 0.9f);
    // Starts hidden so that opening the calendar does not show it; the parts added below appear
    // with it when it is switched on.
    popup.gameObject().setActive(false);
    auto& rewardText = textObject(e, "TextRewardClaimed", popup.gameObject(), Vec2(0.5f, 0.45f),
                                  Vec2(480.0f, 60.0f), 36);
    engine::UiRect& rewardPicture = uiObject(e, "ImageRewardClaimed", popup.gameObject());
    rewardPicture.anchorMin = rewardPicture.anchorMax = Vec2(0.5f, 0.6f);
    rewardPicture.size = Vec2(128.0f, 128.0f);
    auto& rewardImage = rewardPicture.gameObject().addComponent<engine::Image>();
    auto& closeReward = buttonObject(e, "ButtonCloseReward", popup.gameObject(), Vec2(0.5f, 0.3f),
                                     Vec2(200.0f, 70.0f), "OK");

    // The test controls, shown in test builds only.
    engine::UiRect& debug = uiObject(e, "PanelDebug", canvasObj);
    debug.anchorMin = debug.anchorMax = debug.pivot = Vec2(0.5f, 0.0f);
    debug.size = Vec2(520.0f, 70.0f);
    // The four anchors split the 520 into quarters of 130, with centres at 65, 195, 325 and 455,
    // so buttons 120 wide have gaps of 10 between them.
    auto& advanceDay = buttonObject(e, "ButtonAdvanceDay", debug.gameObject(), Vec2(0.125f, 0.5f),
                                    Vec2(120.0f, 60.0f), "+1 day");
    auto& advanceHour = buttonObject(e, "ButtonAdvanceHour", debug.gameObject(), Vec2(0.375f, 0.5f),
                                     Vec2(120.0f, 60.0f), "+1 hour");
    auto& reset = buttonObject(e, "ButtonReset", debug.gameObject(), Vec2(0.625f, 0.5f),
                               Vec2(120.0f, 60.0f), "Reset");
    auto& reload = buttonObject(e, "ButtonReloadScene", debug.gameObject(), Vec2(0.875f, 0.5f),
                                Vec2(120.0f, 60.0f), "Reload");

    // The interface was added before any widget existed, so these references are set only now. A
    // widget added above needs a line here too before the interface can reach it this way.
    panel.canvas = engine::ObjectRef(canvasObj);
    panel.dailyRewardTemplate = dayCellTemplate();
    panel.dailyRewardsGroup = engine::Ref<engine::GridLayout>(grid);
    panel.scrollRect = engine::Ref<engine::ScrollBar>(scroll);
    panel.buttonClaim = engine::Ref<engine::Button>(claim);
    panel.buttonClose = engine::Ref<engine::Button>(close);
    panel.buttonCloseWindow = engine::Ref<engine::Button>(closeWindow);
    panel.textTimeDue = engine::Ref<engine::Text>(timeDue);
    panel.panelReward = engine::ObjectRef(popup.gameObject());
    panel.textReward = engine::Ref<engine::Text>(rewardText);
    panel.imageReward = engine::Ref<engine::Image>(rewardImage);
    panel.buttonCloseReward = engine::Ref<engine::Button>(closeReward);
    panel.panelDebug = engine::ObjectRef(debug.gameObject());
    panel.buttonAdvanceDay = engine::Ref<engine::Button>(advanceDay);
    panel.buttonAdvanceHour = engine::Ref<engine::Button>(advanceHour);
    panel.buttonReset = engine::Ref<engine::Button>(reset);
    panel.buttonReloadScene = engine::Ref<engine::Button>(reload);
}

}  // namespace scenes
