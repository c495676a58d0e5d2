#include "services/_ads_manager.h"

#include "platform/engine/Engine.h"

void _ads_manager::Comp_ad() {
    ++interstitialRequests;
    engine().log().info("[ads] interstitial requested");
}

void _ads_manager::onCreate() {
    if (!instance) instance = engine::Ref<_ads_manager>(this);
}

void _ads_manager::onDestroy() {
    if (instance.get() == this) instance = engine::Ref<_ads_manager>();
}
