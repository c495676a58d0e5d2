#pragma once
// The simulated outside services for tests: reset to a fresh app start, and quick by default,
// so the run and menu tests see the coordinator's effects without waiting: every network fills
// at once and a full-screen ad closes in the frame that shows it.

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/services/AdNetworks.h"
#include "platform/services/AndroidBridge.h"
#include "platform/services/GameServices.h"
#include "platform/services/ServiceSimulation.h"
#include "scenes/AdsObjects.h"
#include "services/_ads_manager.h"

inline void resetServices(float loadDelay = 0.0f, float showSeconds = 0.0f) {
    services::adSimulation().reset();
    services::adSimulation().setLoadDelay(loadDelay);
    services::adSimulation().setShowSeconds(showSeconds);
    services::gameServicesSimulation().reset();
    services::simulatedAndroidBridge().reset();
    services::openLeaderboards({}, nullptr);  // a fresh board in memory
    game::_ads_manager::resetStatics();
}

// The start scene's coordinator, on fresh services.
inline game::_ads_manager& buildCoordinator(engine::Engine& e, float loadDelay = 0.0f,
                                            float showSeconds = 0.0f) {
    resetServices(loadDelay, showSeconds);
    return scenes::buildAdsObjects(e);
}

// Signed in now, and kept so: the sign-in toggle due 3 s after the start is called off.
inline void signInNow(game::_ads_manager& ads) {
    ads.cancelInvoke(&game::_ads_manager::init);
    services::gameServices().authenticate(false, nullptr);
}

inline int shows(services::AdNetwork n, services::AdFormat f) {
    return services::adSimulation().shows(n, f);
}
inline int interstitialShows() {
    return shows(services::AdNetwork::First, services::AdFormat::Interstitial) +
           shows(services::AdNetwork::Second, services::AdFormat::Interstitial);
}
inline int videoShows() {
    return shows(services::AdNetwork::First, services::AdFormat::RewardedVideo) +
           shows(services::AdNetwork::Second, services::AdFormat::RewardedVideo);
}

// The coordinator's banner as the network has it (the last one made; the coordinator holds one
// at a time); exists == false when it is gone or there is none.
inline services::AdSimulation::Banner currentBanner(const game::_ads_manager& ads) {
    const auto all = services::adSimulation().banners();
    if (!ads.bannerView || all.empty() || !all.back().exists)
        return services::AdSimulation::Banner{false, false, -1, -1, "", 0};
    return all.back();
}

inline int logLines(const engine::Engine& e, std::string_view text) {
    int n = 0;
    for (const engine::LogLine& l : const_cast<engine::Engine&>(e).log().lines())
        if (l.text == text) ++n;
    return n;
}
