#include "scenes/AdsObjects.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Ui.h"
#include "scenes/UiParts.h"
#include "services/_ads_manager.h"

namespace scenes {

using engine::Vec2;
using engine::Vec4;

game::_ads_manager& buildAdsObjects(engine::Engine& e) {
    // Fields first, hooks after: the coordinator's creation sees its values as an editor's.
    engine::Engine::Construction scope(e);
    engine::GameObject& root = e.createObject("_ads_manager");

    engine::GameObject& canvas = e.createObject("AdsCanvas", &root.transform());
    canvas.addComponent<engine::UiRect>().stretch();
    // Over the menu and the run's panels, which a video is asked for from; under the calendar.
    canvas.getComponent<engine::UiRect>()->sortOrder = 5;

    // The whole screen, on a dark shade: a card over the menu would leave the menu's controls
    // half showing around it, there to be pressed while the video is asked for.
    engine::GameObject& panel =
        uiChild(e, kRewardedPanelName, canvas, Vec2(0.0f, 0.0f), Vec2(0.0f, 0.0f), false);
    panel.getComponent<engine::UiRect>()->stretch();
    panel.addComponent<engine::Image>().color = Vec4(0.06f, 0.05f, 0.13f, 0.94f);
    // Child 0: what shows while the video is on its way; child 1: the notice that none came.
    uiText(e, "WaitingText", panel, Vec2(0.0f, 50.0f), Vec2(420.0f, 50.0f), "Loading a video...",
           30);
    // The notice stays beside the waiting line, which is never hidden: on a card of the panel's
    // colour over it, so the two never read at once.
    engine::Ref<engine::Text> notice =
        uiText(e, "NoVideoText", panel, Vec2(0.0f, 40.0f), Vec2(440.0f, 130.0f),
               "No video available right now. Try again later.", 26);
    notice->gameObject().addComponent<engine::Image>().color = Vec4(0.10f, 0.08f, 0.20f, 1.0f);
    notice->gameObject().setActive(false);
    engine::GameObject& close =
        uiChild(e, kRewardedPanelCloseName, panel, Vec2(0.0f, -100.0f), Vec2(200.0f, 64.0f));
    close.addComponent<engine::Image>().color = Vec4(0.20f, 0.45f, 0.90f, 1.0f);
    uiText(e, "Label", close, Vec2(0.0f, 0.0f), Vec2(200.0f, 64.0f), "Close", 28);
    close.addComponent<engine::Button>().clicked.bind([p = engine::ObjectRef(panel)] {
        if (!p) return;
        if (p->transform().childCount() > 1) p->transform().child(1)->gameObject().setActive(false);
        p->setActive(false);
    });

    auto& ads = root.addComponent<game::_ads_manager>();
    ads.Admob_app_ID = "velmora-app-0001";
    ads.Admob_Banner_ID = "velmora-banner-0001";
    ads.Admob_Interstitial_ID = "velmora-interstitial-0001";
    ads.Admob_Rewarded_ID = "velmora-rewarded-0001";
    ads.Video_ADS = "velmora-game-0001";
    ads.rewarded_panel = engine::ObjectRef(panel);
    // The game's store page, as the rate-us buttons open it.
    ads.storePageUrl = "https://velmora.example/store";
    return ads;
}

}  // namespace scenes
