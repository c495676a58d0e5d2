/*
 * Mirrors the state of the simulated ads, game services and share sheet, and paints it over the
 * game. A refresh copies what each simulation reports into members; drawing reads those members
 * instead of asking again, so it shows the state as of the last refresh. A press on the close
 * button goes back to the simulation concerned and clears the local copy at once. The sheet and
 * button rectangles come from shared helpers, so what is drawn and what is pressed agree.
 */
#include "desktop/Overlays.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <SDL.h>

#include "platform/services/AndroidBridge.h"
#include "platform/services/GameServices.h"
#include "platform/services/ServiceCovers.h"
#include "platform/services/ServiceSimulation.h"
#include "services/LeaderboardIds.h"

namespace desktop {

using engine::Rect;
using engine::Vec2;
using engine::Vec4;

namespace {

const Vec4 kAdBack{0.10f, 0.10f, 0.12f, 0.96f};
const Vec4 kAdAccent{0.25f, 0.80f, 0.55f, 1.0f};

}  // namespace

// Reports only supply the board names; the score is asked for once per board. Reports for A, B, A
// therefore give two lines, A then B, each with its best score.
std::string Overlays::leaderboardLines() {
    // The best of each board, in the order the scores first came, under the board's name.
    std::vector<std::string> boards;
    for (const services::ScoreReport& r : services::leaderboardReports())
        if (std::find(boards.begin(), boards.end(), r.leaderboardId) == boards.end())
            boards.push_back(r.leaderboardId);
    std::string lines;
    for (const std::string& b : boards) {
        lines += game::LeaderboardIds::readableName(b);
        lines += "   " + std::to_string(services::bestScore(b)) + "\n";
    }
    // No reports leave the text empty, so the sheet gets a sentence to show in their place.
    if (lines.empty()) lines = "No scores yet: play a run.";
    return lines;
}

Rect Overlays::servicesSheet(Vec2 screen) {
    // 60 from the top and bottom edges: clear of a banner there (50 high), which stays on show.
    return Rect{Vec2(20.0f, 60.0f), Vec2(screen.x - 40.0f, screen.y - 120.0f)};
}

// A square of 72 whose far corner lies 24 in from the screen's right and top edges (96 - 72); y
// grows upward here.
Rect Overlays::closeButton(Vec2 screen) {
    return Rect{Vec2(screen.x - 96.0f, screen.y - 96.0f), Vec2(72.0f, 72.0f)};
}

// One press closes one thing: the advert if there is one, else the services screen, else the share
// sheet. Clearing the local copy matters because a second press may come before the next refresh,
// and would otherwise close the same thing twice.
void Overlays::press(Vec2 at, Vec2 screen) {
    if (!closeButton(screen).contains(at)) return;
    if (fullScreen_) {
        services::adSimulation().closeFullScreen();
        fullScreen_ = false;
    } else if (!servicesScreen_.empty()) {
        services::gameServicesSimulation().closeScreen();
        servicesScreen_.clear();
    } else if (shareShowing_) {
        services::simulatedAndroidBridge().dismissShare();
        shareShowing_ = false;
    }
}

void Overlays::refresh() {
    services::adSimulation().bannersShowing(banners_);
    const services::AdSimulation::FullScreen f = services::adSimulation().fullScreen();
    fullScreen_ = f.showing;
    video_ = f.format == services::AdFormat::RewardedVideo;
    secondsLeft_ = f.secondsLeft;
    // Read before the name is overwritten, since the score text is built only when a screen opens
    // from none. Scores that arrive while it stays open wait until it is opened again.
    const bool wasShowing = !servicesScreen_.empty();
    servicesScreen_ = services::gameServicesSimulation().screenShowing();
    if (!wasShowing && servicesScreen_ == "leaderboards") boardLines_ = leaderboardLines();
    const services::SimulatedAndroidBridge& bridge = services::simulatedAndroidBridge();
    shareShowing_ = bridge.shareShowing() && !bridge.shares().empty();
    // Comparing counts puts each new share on the clipboard once; copying at every refresh would
    // overwrite whatever the player copied since. If several arrive between two refreshes, only
    // the last is taken.
    if (bridge.shares().size() != sharesSeen_) {
        sharesSeen_ = bridge.shares().size();
        if (!bridge.shares().empty()) {
            const services::Share& share = bridge.shares().back();
            shareTitle_ = share.chooserTitle.empty() ? share.subject : share.chooserTitle;
            shareText_ = share.text;
            // As a phone's share sheet would let the player paste it anywhere.
            SDL_SetClipboardText(shareText_.c_str());
        }
    }
}

// Later blocks paint over earlier ones, so their order is the stacking order: banners lowest, the
// pause shade on top of everything.
void Overlays::draw(UiRenderer& ui, Vec2 screen, bool paused) const {
    for (const services::AdSimulation::BannerPlace& b : banners_) {
        const Rect r = services::bannerRect(b.position, b.size, screen);
        ui.fill(r, kAdBack);
        ui.frame(r, 2.0f, kAdAccent);
        ui.text("Ad  ·  Velmora sponsor", r, 20, Vec4(1.0f));
    }
    if (fullScreen_) {
        const Rect all{Vec2(0.0f), screen};
        ui.fill(all, Vec4(0.04f, 0.04f, 0.06f, 1.0f));
        const Rect card{Vec2(40.0f, screen.y * 0.3f), Vec2(screen.x - 80.0f, screen.y * 0.4f)};
        ui.fill(card, Vec4(0.14f, 0.16f, 0.22f, 1.0f));
        ui.frame(card, 3.0f, kAdAccent);
        ui.text(
            video_ ? "Rewarded video" : "Advertisement",
            Rect{card.min + Vec2(0, card.size.y * 0.55f), Vec2(card.size.x, card.size.y * 0.3f)},
            44, Vec4(1.0f));
        char line[64];
        // Rounded up, so 4.2 seconds left reads 5, and 0 appears only when no time remains.
        std::snprintf(line, sizeof line, "closes in %d s",
                      static_cast<int>(std::ceil(secondsLeft_)));
        ui.text(
            line,
            Rect{card.min + Vec2(0, card.size.y * 0.2f), Vec2(card.size.x, card.size.y * 0.25f)},
            28, Vec4(0.8f, 0.8f, 0.85f, 1.0f));
    }
    if (!servicesScreen_.empty()) {
        const Rect sheet = servicesSheet(screen);
        ui.fill(sheet, Vec4(0.97f, 0.97f, 0.98f, 1.0f));
        ui.fill(Rect{Vec2(sheet.min.x, sheet.max().y - 90.0f), Vec2(sheet.size.x, 90.0f)},
                Vec4(0.10f, 0.55f, 0.30f, 1.0f));
        ui.text(servicesScreen_ == "leaderboards" ? "Leaderboards" : "Achievements",
                Rect{Vec2(sheet.min.x, sheet.max().y - 90.0f), Vec2(sheet.size.x, 90.0f)}, 40,
                Vec4(1.0f));
        // The text spans 15% to 75% of the sheet's height: on a sheet 1160 high, 174 to 870, below
        // the title bar that starts at 1070.
        ui.text(boardLines_,
                Rect{sheet.min + Vec2(30.0f, sheet.size.y * 0.15f),
                     Vec2(sheet.size.x - 60.0f, sheet.size.y * 0.6f)},
                28, Vec4(0.1f, 0.1f, 0.15f, 1.0f), engine::TextAlignment::TopLeft);
        ui.text("Game services (simulated)",
                Rect{sheet.min + Vec2(0, 20.0f), Vec2(sheet.size.x, 60.0f)}, 24,
                Vec4(0.4f, 0.4f, 0.45f, 1.0f));
    }
    if (shareShowing_) {
        ui.fill(Rect{Vec2(0.0f), screen}, Vec4(0.0f, 0.0f, 0.0f, 0.45f));
        const Rect sheet{Vec2(0.0f), Vec2(screen.x, screen.y * 0.42f)};
        ui.fill(sheet, Vec4(0.97f, 0.97f, 0.98f, 1.0f));
        // The last fallback, for a share with neither chooser title nor subject. Both arms are
        // views, so the title is not copied for each draw.
        ui.text(shareTitle_.empty() ? std::string_view("Share") : std::string_view(shareTitle_),
                Rect{Vec2(24.0f, sheet.max().y - 80.0f), Vec2(screen.x - 48.0f, 60.0f)}, 34,
                Vec4(0.1f, 0.1f, 0.12f, 1.0f), engine::TextAlignment::Left);
        // Starts 110 up, above the clipboard note, and ends 90 below the sheet's top, leaving a
        // gap of 10 under the title's box.
        const Rect body{Vec2(24.0f, 110.0f), Vec2(screen.x - 48.0f, sheet.size.y - 200.0f)};
        ui.fill(body, Vec4(0.90f, 0.91f, 0.94f, 1.0f));
        ui.text(shareText_, Rect{body.min + Vec2(12.0f), body.size - Vec2(24.0f)}, 24,
                Vec4(0.15f, 0.15f, 0.2f, 1.0f), engine::TextAlignment::TopLeft);
        ui.text("Copied to the clipboard", Rect{Vec2(24.0f, 30.0f), Vec2(screen.x - 48.0f, 50.0f)},
                22, Vec4(0.35f, 0.35f, 0.4f, 1.0f), engine::TextAlignment::Left);
    }
    if (covering()) {
        const Rect close = closeButton(screen);
        ui.fill(close, Vec4(0.0f, 0.0f, 0.0f, 0.55f));
        ui.frame(close, 2.0f, Vec4(1.0f, 1.0f, 1.0f, 0.8f));
        ui.text("X", close, 40, Vec4(1.0f));
    }
    if (paused) {
        const Rect all{Vec2(0.0f), screen};
        ui.fill(all, theme::kShade);
        ui.text("Paused", Rect{Vec2(0.0f, screen.y * 0.5f), Vec2(screen.x, 90.0f)}, 64, Vec4(1.0f));
        ui.text("Esc to play on", Rect{Vec2(0.0f, screen.y * 0.5f - 70.0f), Vec2(screen.x, 60.0f)},
                30, Vec4(0.9f, 0.9f, 0.9f, 1.0f));
    }
}

}  // namespace desktop
