#include "services/_ads_manager.h"

#include "platform/engine/Engine.h"

void _ads_manager::Comp_ad() {
    ++interstitialRequests;
    engine().log().info("[ads] interstitial requested");
}

void _ads_manager::_show_admob_Banner_new(AdPosition position, AdSize /*size*/, bool /*_init*/) {
    ++bannerRequests;
    lastBannerPosition = position;
}

void _ads_manager::hideBanner(bool /*isFocus*/) {
    ++bannerHides;
}

void _ads_manager::_show_rewarded_video_admob() {
    ++rewardedVideoRequests;
}

void _ads_manager::reportScore() {
    ++scoreReports;
}

void _ads_manager::Signin() {
    ++signInRequests;
    engine().log().info("Signin Button Clicked");
}

void _ads_manager::ShowLeaderBoard() {
    ++leaderboardRequests;
}

void _ads_manager::ShareAndroid() {
    ++shareRequests;
}

void _ads_manager::ShowAdmobVideo() {
    ++admobVideoRequests;
    ++interstitialRequests;
    engine().log().info("[ads] interstitial requested");
}

void _ads_manager::onCreate() {
    if (!instance) instance = engine::Ref<_ads_manager>(this);
}

void _ads_manager::onDestroy() {
    if (instance.get() == this) instance = engine::Ref<_ads_manager>();
}
