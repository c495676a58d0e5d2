/*
 * Works out which parts of the screen the simulated services cover, topmost first. The full-screen
 * sources are asked in a fixed order, then the visible banners are placed from their position and
 * size numbers. Only the banner buffer is kept between calls, so the result follows the
 * simulations' state at that moment.
 */
#include "platform/services/ServiceCovers.h"

#include "platform/services/AndroidBridge.h"
#include "platform/services/ServiceSimulation.h"

namespace services {

using engine::Rect;
using engine::Vec2;

Vec2 bannerSize(int size, float screenWidth) {
    switch (size) {
        case 1:
            return Vec2(screenWidth, 60.0f);
        case 2:
            return Vec2(300.0f, 250.0f);
        default:
            return Vec2(320.0f, 50.0f);
    }
}

Rect bannerRect(int position, int size, Vec2 screen) {
    const Vec2 s = bannerSize(size, screen.x);
    const float left = 0.0f;
    const float centre = (screen.x - s.x) * 0.5f;
    const float right = screen.x - s.x;
    // With y growing upwards, the top edge is the screen height less the banner's. On a 1080x1920
    // screen a standard banner at position 0 starts at (380, 1870).
    const float top = screen.y - s.y;
    switch (position) {
        case 0:
            return Rect{Vec2(centre, top), s};
        case 2:
            return Rect{Vec2(left, top), s};
        case 3:
            return Rect{Vec2(right, top), s};
        case 4:
            return Rect{Vec2(left, 0.0f), s};
        case 5:
            return Rect{Vec2(right, 0.0f), s};
        case 6:
            return Rect{Vec2(centre, (screen.y - s.y) * 0.5f), s};
        default:
            return Rect{Vec2(centre, 0.0f), s};
    }
}

void ServiceCovers::collect(Vec2 screen, std::vector<engine::ScreenCover>& out) const {
    out.clear();
    // The window draws these last, over the banners, the share sheet on top.
    const Rect all{Vec2(0.0f), screen};
    // The simulated bridge is asked directly, so installing another through setAndroidBridge does
    // not change what is reported here.
    const SimulatedAndroidBridge& bridge = simulatedAndroidBridge();
    if (bridge.shareShowing() && !bridge.shares().empty())
        out.push_back(engine::ScreenCover{kShareSheetCover, all, true});
    if (!gameServicesSimulation().screenShowing().empty())
        out.push_back(engine::ScreenCover{kGameServicesCover, all, true});
    if (adSimulation().fullScreen().showing)
        out.push_back(engine::ScreenCover{kFullScreenAdCover, all, true});
    // This refills the buffer, so banners from the last call do not linger.
    adSimulation().bannersShowing(banners_);
    // A later banner draws over an earlier one.
    for (auto b = banners_.rbegin(); b != banners_.rend(); ++b)
        out.push_back(
            engine::ScreenCover{kBannerCover, bannerRect(b->position, b->size, screen), false});
}

const ServiceCovers& serviceCovers() {
    static const ServiceCovers covers;
    return covers;
}

}  // namespace services
