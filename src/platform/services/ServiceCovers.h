#pragma once
// Where the simulated outside services draw over the game, in one place: the window draws its
// overlays there, the touch router keeps presses there away from the game, and the state dump
// reports the same rectangles. Screen pixels, origin bottom-left.

#include <string_view>
#include <vector>

#include "platform/engine/ScreenCovers.h"
#include "platform/services/ServiceSimulation.h"

namespace services {

// What a press on each cover names.
inline constexpr std::string_view kBannerCover = "banner";
inline constexpr std::string_view kFullScreenAdCover = "fullScreenAd";
inline constexpr std::string_view kGameServicesCover = "gameServicesScreen";
inline constexpr std::string_view kShareSheetCover = "shareSheet";

// A banner's size by its size number (BannerSize): the standard 320x50, the full-width smart
// banner, the medium rectangle 300x250; anything else reads as standard.
engine::Vec2 bannerSize(int size, float screenWidth);
// Its rectangle by its position number (BannerPosition): top, bottom, top left, top right,
// bottom left, bottom right, centre; anything else reads as bottom.
engine::Rect bannerRect(int position, int size, engine::Vec2 screen);

// The banners showing and whichever full-screen screen is up (a full-screen ad, the
// game-services screen, the share sheet), topmost first, as the simulations report them now.
class ServiceCovers : public engine::ScreenCovers {
  public:
    void collect(engine::Vec2 screen, std::vector<engine::ScreenCover>& out) const override;

  private:
    // The banners' places, kept between reads: collecting allocates nothing once grown. The
    // covers are read on the game's thread only.
    mutable std::vector<AdSimulation::BannerPlace> banners_;
};
const ServiceCovers& serviceCovers();

}  // namespace services
