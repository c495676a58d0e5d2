// Where the simulated services' banners lie, by their size and position numbers: the window
// draws them there, the touch router keeps presses there from the game, and the dump reports it.

#include <gtest/gtest.h>

#include <string>

#include "platform/services/AdNetworks.h"
#include "platform/services/ServiceCovers.h"

namespace enginetest {
namespace {

using engine::Vec2;

struct BannerCase {
    const char* name;
    services::BannerPosition position;
    services::BannerSize size;
    engine::Rect rect;
};

class BannerPlace : public ::testing::TestWithParam<BannerCase> {};

TEST_P(BannerPlace, OnThe540By960Screen) {
    const BannerCase& c = GetParam();
    const engine::Rect r = services::bannerRect(static_cast<int>(c.position),
                                                static_cast<int>(c.size), Vec2(540.0f, 960.0f));
    EXPECT_FLOAT_EQ(r.min.x, c.rect.min.x);
    EXPECT_FLOAT_EQ(r.min.y, c.rect.min.y);
    EXPECT_FLOAT_EQ(r.size.x, c.rect.size.x);
    EXPECT_FLOAT_EQ(r.size.y, c.rect.size.y);
}

using P = services::BannerPosition;
using S = services::BannerSize;
INSTANTIATE_TEST_SUITE_P(
    Banners, BannerPlace,
    ::testing::Values(
        BannerCase{"TopStandard", P::Top, S::Banner, {Vec2(110, 910), Vec2(320, 50)}},
        BannerCase{"BottomStandard", P::Bottom, S::Banner, {Vec2(110, 0), Vec2(320, 50)}},
        // The smart banner spans the screen's width (it used to be drawn as a 320 x 100 one).
        BannerCase{"TopRightSmart", P::TopRight, S::SmartBanner, {Vec2(0, 900), Vec2(540, 60)}},
        BannerCase{"BottomRightStandard", P::BottomRight, S::Banner, {Vec2(220, 0), Vec2(320, 50)}},
        BannerCase{
            "TopLeftRectangle", P::TopLeft, S::MediumRectangle, {Vec2(0, 710), Vec2(300, 250)}},
        BannerCase{"BottomLeftStandard", P::BottomLeft, S::Banner, {Vec2(0, 0), Vec2(320, 50)}},
        BannerCase{
            "CentreRectangle", P::Center, S::MediumRectangle, {Vec2(120, 355), Vec2(300, 250)}}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace enginetest
