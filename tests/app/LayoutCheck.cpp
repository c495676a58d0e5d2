/*
 * Turns the "layout" part of a state dump into a list of readable faults. Rectangles are read into
 * Box values and compared with overlap and inside, which share one tolerance. layoutFaults first
 * collects the banners, then tests the controls against the screen, whatever covers them and those
 * banners, and last compares the texts in pairs. expectSoundLayout reports the faults of a whole
 * run as test failures.
 */
#include "LayoutCheck.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace testing_app {

namespace {

using nlohmann::json;

constexpr double kScreenWidth = 540.0;
constexpr double kScreenHeight = 960.0;
// Rectangles that merely touch, or meet within float dust, do not overlap.
constexpr double kSlack = 0.5;

struct Box {
    double x = 0, y = 0, w = 0, h = 0;
};

// Writes to b only when all four numbers are present, so on false the caller's box keeps its old
// value.
bool readBox(const json& j, Box* b) {
    for (const char* k : {"x", "y", "w", "h"})
        if (!j.contains(k) || !j[k].is_number()) return false;
    *b =
        Box{j["x"].get<double>(), j["y"].get<double>(), j["w"].get<double>(), j["h"].get<double>()};
    return true;
}

// The shared extent must exceed kSlack on both axes. Spans 0 to 10 and 9.6 to 20 share 0.4, which
// counts as touching; for boxes that lie apart the difference is negative.
bool overlap(const Box& a, const Box& b) {
    return std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x) > kSlack &&
           std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y) > kSlack;
}

// Equal boxes count as inside each other, and an edge may stick out by up to kSlack.
bool inside(const Box& inner, const Box& outer) {
    return inner.x >= outer.x - kSlack && inner.y >= outer.y - kSlack &&
           inner.x + inner.w <= outer.x + outer.w + kSlack &&
           inner.y + inner.h <= outer.y + outer.h + kSlack;
}

bool onScreen(const Box& b) {
    return inside(b, Box{0.0, 0.0, kScreenWidth, kScreenHeight});
}

std::string name(const json& j) {
    return j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : "?";
}

}  // namespace

std::vector<std::string> layoutFaults(const json& dump) {
    std::vector<std::string> faults;
    const std::string where = "dump \"" + dump.value("label", std::string()) + "\" (frame " +
                              std::to_string(dump.value("frame", -1)) + "): ";
    if (!dump.contains("layout") || !dump["layout"].is_object()) {
        faults.push_back(where + "no layout");
        return faults;
    }
    const json& layout = dump["layout"];
    std::vector<Box> banners;
    // A banner without a readable rectangle is passed over, whereas a visible control without one
    // is a fault.
    for (const json& b : layout.value("banners", json::array())) {
        Box box;
        if (readBox(b, &box)) banners.push_back(box);
    }
    const json controls = layout.value("controls", json::array());
    // Uses the first control with this name; false means there is none or its rectangle cannot be
    // read, and then box must not be used.
    auto placeOf = [&](const json& name, Box* box) {
        for (const json& c : controls)
            if (c.value("name", json()) == name) return readBox(c, box);
        return false;
    };
    for (const json& c : controls) {
        // Wholly beneath a panel or overlay: out of the player's sight, and reach, by design.
        if (c.value("hidden", false)) continue;
        Box box;
        if (!readBox(c, &box)) {
            faults.push_back(where + "control \"" + name(c) + "\" has no rectangle");
            continue;
        }
        const json coveredBy = c.value("coveredBy", json());
        Box cover;
        // A control laid on another, such as a lock on the button it buys, takes its presses.
        const bool laidOn = placeOf(coveredBy, &cover) && inside(cover, box);
        // Being off the screen hides the covering fault, so a control gets at most one of these
        // two; the banner check below is separate and can add more.
        if (!onScreen(box))
            faults.push_back(where + "control \"" + name(c) + "\" lies outside the screen");
        else if (!coveredBy.is_null() && !laidOn)
            faults.push_back(where + "control \"" + name(c) + "\" is covered at its centre by " +
                             coveredBy.dump());
        // A touch surface fills the screen: the banner takes only its own strip of it.
        const bool surface = inside(Box{0.0, 0.0, kScreenWidth, kScreenHeight}, box);
        for (const Box& b : banners)
            if (!surface && overlap(box, b))
                faults.push_back(where + "control \"" + name(c) + "\" lies under the banner");
    }

    // Two texts over each other read as neither, unless one is the label inside the other.
    const json texts = layout.value("texts", json::array());
    // boxes and ok run parallel to texts by index, so an unreadable text keeps its slot and is
    // skipped in the comparison.
    std::vector<Box> boxes(texts.size());
    std::vector<bool> ok(texts.size(), false);
    for (std::size_t i = 0; i < texts.size(); ++i)
        ok[i] = readBox(texts[i], &boxes[i]);
    for (std::size_t i = 0; i < texts.size(); ++i)
        for (std::size_t j = i + 1; j < texts.size(); ++j) {
            if (!ok[i] || !ok[j] || !overlap(boxes[i], boxes[j])) continue;
            if (inside(boxes[i], boxes[j]) || inside(boxes[j], boxes[i])) continue;
            faults.push_back(where + "texts \"" + name(texts[i]) + "\" and \"" + name(texts[j]) +
                             "\" overlap");
        }
    return faults;
}

void expectSoundLayout(const ProgramRun& run) {
    // ADD_FAILURE does not stop the test, so one run shows the faults of all its dumps.
    for (const json& d : run.dumps)
        for (const std::string& fault : layoutFaults(d))
            ADD_FAILURE() << fault;
}

}  // namespace testing_app
