#pragma once
// The ads coordinator, kept across scene loads. Other code reaches it through `instance`, which
// is absent until one is created, so every caller tests it before each call and the game plays
// without it.
//
// For now it only counts what the game asks of it: the two ad networks, banners, rewarded videos,
// the focus handling, the game-services client and the share bridge arrive with the ad work.

#include "platform/engine/Behaviour.h"
#include "platform/engine/GameObject.h"

enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };
enum class AdSize { Banner, SmartBanner, MediumRectangle, IABBanner, Leaderboard };

class _ads_manager : public engine::Behaviour {
  public:
    static inline engine::Ref<_ads_manager> instance;

    // Interstitials asked for since this coordinator was made.
    int interstitialRequests = 0;

    // Banners shown, hidden, rewarded videos and score reports asked for.
    int bannerRequests = 0;
    int bannerHides = 0;
    int rewardedVideoRequests = 0;
    int scoreReports = 0;
    // The menu's service buttons: sign-in toggles, leaderboard screens, shares, and the test
    // button's interstitial.
    int signInRequests = 0;
    int leaderboardRequests = 0;
    int shareRequests = 0;
    int admobVideoRequests = 0;
    AdPosition lastBannerPosition = AdPosition::Bottom;

    // Show an interstitial (the loading screen asks for one a second into the start scene).
    void Comp_ad();
    void _show_admob_Banner_new(AdPosition position, AdSize size, bool _init);
    void hideBanner(bool isFocus);
    void _show_rewarded_video_admob();
    // Report the record of the current mode to its leaderboard.
    void reportScore();
    // Sign in to the game services when signed out, sign out when signed in.
    void Signin();
    // The screen of all leaderboards.
    void ShowLeaderBoard();
    // The share sheet with the challenge message.
    void ShareAndroid();
    // An interstitial of the first network if one is loaded, else of the second if one is ready.
    void ShowAdmobVideo();

    // The first coordinator registers; a later one leaves it in place.
    void onCreate() override;
    void onDestroy() override;
};
