#pragma once
// The knobs and the read-out of the simulated outside services: what the headless script runner,
// the desktop window's overlays and the tests use to decide how the ad networks and the
// game-services client behave, and to see what they put on screen. The game itself never reads
// this; it only talks to the service interfaces.

#include <string>
#include <vector>

namespace services {

enum class AdNetwork { First, Second };
enum class AdFormat { Banner, Interstitial, RewardedVideo };
// The second network's show results, with its own numbering.
enum class ShowResult { Failed = 0, Skipped = 1, Finished = 2 };

struct AdSimulation {  // services::adSimulation()
    // Whether a network has ads of a format to give; a request without fill fails to load.
    void setFill(AdNetwork network, AdFormat format, bool fills);
    bool fills(AdNetwork network, AdFormat format) const;
    // How every rewarded video ends.
    void setVideoOutcome(ShowResult outcome);
    ShowResult videoOutcome() const { return videoOutcome_; }
    // Seconds of real (unscaled) time from a load request to the ad being loaded.
    void setLoadDelay(float realSeconds);
    float loadDelay() const { return loadDelay_; }
    // How long a full-screen ad holds the app's focus, in real seconds.
    void setShowSeconds(float realSeconds);
    float showSeconds() const { return showSeconds_; }
    // Back to the defaults: everything fills, videos finish, 1 s loads, 2 s shows; and nothing
    // on screen.
    void reset();

    // What is on screen now, for overlays and state dumps.
    struct Banner {
        bool exists;
        bool visible;
        int position;  // the banner position's number: Top 0, Bottom 1, ... Center 6
        int size;      // the banner size's number
        std::string unitId;
        int timesShown = 0;  // show() calls on this banner (its first display on load not counted)
    };
    std::vector<Banner> banners() const;
    // Where the banners on show are, in the order of banners(), without their unit ids: for
    // what reads it every frame (the window's overlays, the touch router's covers). `out` is
    // refilled; kept by the caller, it allocates nothing once it has grown.
    struct BannerPlace {
        int position;
        int size;
    };
    void bannersShowing(std::vector<BannerPlace>& out) const;
    struct FullScreen {
        bool showing;
        AdNetwork network;
        AdFormat format;
        float secondsLeft;
    };
    FullScreen fullScreen() const;
    // Close the full-screen ad now, as the player's close button would (its outcome stands).
    void closeFullScreen();

    // Shows since the last reset, per network and format (for tests and dumps); for banners, the
    // show() calls on any of them.
    int shows(AdNetwork network, AdFormat format) const;

  private:
    bool fill_[2][3] = {{true, true, true}, {true, true, true}};
    ShowResult videoOutcome_ = ShowResult::Finished;
    float loadDelay_ = 1.0f;
    float showSeconds_ = 2.0f;
};
AdSimulation& adSimulation();

struct GameServicesSimulation {  // services::gameServicesSimulation()
    // Whether the next sign-in attempts succeed.
    void setSignInSucceeds(bool succeeds);
    bool signInSucceeds() const { return signInSucceeds_; }
    bool signedIn() const;
    // "" when no client screen is up, else "leaderboards" or "achievements".
    std::string screenShowing() const;
    void closeScreen();
    // Back to the defaults (sign-in succeeds), signed out, no screen.
    void reset();

  private:
    bool signInSucceeds_ = true;
};
GameServicesSimulation& gameServicesSimulation();

}  // namespace services
