#pragma once
// The ads coordinator, kept across scene loads. Other code reaches it through `instance`, which
// is absent until one is created, so every caller tests it before each call and the game plays
// without it.
//
// For now it only counts the interstitials asked for: the two ad networks, banners, rewarded
// videos and the focus handling arrive with the ad work.

#include "platform/engine/Behaviour.h"
#include "platform/engine/GameObject.h"

class _ads_manager : public engine::Behaviour {
  public:
    static inline engine::Ref<_ads_manager> instance;

    // Interstitials asked for since this coordinator was made.
    int interstitialRequests = 0;

    // Show an interstitial (the loading screen asks for one a second into the start scene).
    void Comp_ad();

    // The first coordinator registers; a later one leaves it in place.
    void onCreate() override;
    void onDestroy() override;
};
