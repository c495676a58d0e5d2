// The layout check on small hand-made dumps: each fault a player would meet is named with the
// dump and what is involved, and what is fine by design (a control wholly beneath a panel, a lock
// laid on its button, a label inside another text, a touch surface under a banner) passes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LayoutCheck.h"

namespace {

using nlohmann::json;

// Coordinates have their origin at the lower left of a 540 by 960 screen, and x and y are a
// control's left and bottom edges. A null coveredBy means that nothing lies over the centre;
// otherwise it names what does.
json control(const char* name, double x, double y, double w, double h, json coveredBy = nullptr,
             bool hidden = false) {
    return {{"name", name},           {"x", x},          {"y", y}, {"w", w}, {"h", h},
            {"coveredBy", coveredBy}, {"hidden", hidden}};
}

json box(const char* name, double x, double y, double w, double h) {
    return {{"name", name}, {"x", x}, {"y", y}, {"w", w}, {"h", h}};
}

// The faults are written without the dump prefix and in the order the check reports them; an empty
// list means the layout must pass.
struct LayoutCase {
    const char* name;
    json controls;
    json texts;
    json banners;
    std::vector<std::string> faults;
};

// GoogleTest finds this by argument-dependent lookup, so a failing case is shown by its name and
// not as raw bytes.
void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.name;
}

class LayoutCheck : public ::testing::TestWithParam<LayoutCase> {};

// Comparing whole vectors pins the number and order of the faults, so an unexpected extra fault
// fails a case just as a missing one does.
TEST_P(LayoutCheck, NamesEachFaultWithTheDump) {
    const LayoutCase& c = GetParam();
    const json dump = {
        {"label", "menu"},
        {"frame", 7},
        {"layout", {{"controls", c.controls}, {"texts", c.texts}, {"banners", c.banners}}}};
    std::vector<std::string> expected;
    for (const std::string& f : c.faults)
        expected.push_back("dump \"menu\" (frame 7): " + f);
    EXPECT_EQ(testing_app::layoutFaults(dump), expected);
}

// An empty array and not null, so the layout keeps its three lists even where a case has nothing
// to put in them.
const json kNone = json::array();

// The rectangles sit close to the limits. Tagline ends at 469 + 60 = 529, above Title's bottom at
// 516, so they overlap; Caption ends at -122 + 120 = -2, exactly where Price begins, which counts
// as touching. Sound reaches 886 + 56 = 942, past the banner's lower edge at 910. CityMapLock has
// the same rectangle as its button and passes, while the full-screen PlayTouchPanel over the
// smaller Play is a fault. Shop passes because it is marked hidden, although Calendar covers its
// centre.
INSTANTIATE_TEST_SUITE_P(
    Dumps, LayoutCheck,
    ::testing::Values(
        LayoutCase{"Sound",
                   json::array({control("Play", 210, 400, 120, 60)}),
                   json::array({box("Title", 30, 800, 480, 76), box("Best", 30, 700, 480, 60)}),
                   json::array({box("", 110, 0, 320, 50)}),
                   {}},
        LayoutCase{"OffTheScreen",
                   json::array({control("Play", 210, -40, 120, 60, "offScreen")}),
                   kNone,
                   kNone,
                   {"control \"Play\" lies outside the screen"}},
        LayoutCase{"CoveredAtItsCentre",
                   json::array({control("Play", 210, 400, 120, 60, "PlayTouchPanel"),
                                control("PlayTouchPanel", 0, 0, 540, 960)}),
                   kNone,
                   kNone,
                   {"control \"Play\" is covered at its centre by \"PlayTouchPanel\""}},
        LayoutCase{"CoveredByTheBanner",
                   json::array({control("About", 89, 910, 74, 50, "banner")}),
                   kNone,
                   json::array({box("", 110, 910, 320, 50)}),
                   {"control \"About\" is covered at its centre by \"banner\"",
                    "control \"About\" lies under the banner"}},
        LayoutCase{"AnEdgeUnderTheBanner",
                   json::array({control("Sound", 377, 886, 74, 56)}),
                   kNone,
                   json::array({box("", 110, 910, 320, 50)}),
                   {"control \"Sound\" lies under the banner"}},
        LayoutCase{"WhollyBeneathAPanel",
                   json::array({control("Shop", 20, 56, 160, 84, "Calendar", true)}),
                   kNone,
                   json::array({box("", 110, 0, 320, 50)}),
                   {}},
        LayoutCase{"ALockLaidOnItsButton",
                   json::array({control("CityMapButton", 188, 314, 164, 84, "CityMapLock"),
                                control("CityMapLock", 188, 314, 164, 84)}),
                   kNone,
                   kNone,
                   {}},
        LayoutCase{"ATouchSurfaceUnderTheBanner",
                   json::array({control("PlayTouchPanel", 0, 0, 540, 960)}),
                   kNone,
                   json::array({box("", 110, 0, 320, 50)}),
                   {}},
        LayoutCase{"TextsOverEachOther",
                   kNone,
                   json::array({box("Title", 30, 516, 480, 120), box("Tagline", 30, 469, 480, 60)}),
                   kNone,
                   {"texts \"Title\" and \"Tagline\" overlap"}},
        LayoutCase{"TextsThatOnlyTouch",
                   kNone,
                   json::array({box("Caption", -122, 0, 120, 60), box("Price", -2, 0, 68, 60)}),
                   kNone,
                   {}},
        LayoutCase{"ALabelInsideItsText",
                   kNone,
                   json::array({box("Card", 20, 400, 500, 200), box("CardLine", 40, 450, 300, 40)}),
                   kNone,
                   {}}),
    [](const auto& p) { return std::string(p.param.name); });

// A dump that lacks the layout key must yield one fault of its own, so a missing layout cannot
// pass as a sound one.
TEST(LayoutCheck, ADumpWithoutALayoutIsAFault) {
    EXPECT_EQ(testing_app::layoutFaults(json{{"label", "old"}, {"frame", 3}}),
              std::vector<std::string>{"dump \"old\" (frame 3): no layout"});
}

}  // namespace
