// The simulated ad networks: ads load after a delay of real time, fill can be switched off per
// network and format, and a full-screen ad takes the app's focus for a while, then gives it back
// and reports how it ended. All of it moves on only in advance(), which the bound engine calls
// once a frame right after its clock, so runs repeat exactly.

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/FrameService.h"
#include "platform/services/AdNetworks.h"
#include "platform/services/ServiceSimulation.h"

namespace services {
namespace {

// Ads here are countdowns: a load call starts one, advance() runs it down, and the fill setting
// read at completion decides between the loaded and the failed event. A show call on a ready ad
// goes to Simulator::begin, which holds the single full-screen slot, and later frames open the ad,
// time it and finish it. Simulator owns both networks and is the frame service through which time
// reaches them, so nothing loads or closes by itself until bindAdServices has been called. Delays,
// fill, show length and video outcome come from adSimulation(). The accessors near the end return
// an installed replacement network if there is one, otherwise the simulated one.
constexpr std::string_view kRewardedPlacement = "rewardedVideo";

// Row in Simulator::shows_; whatever is not First lands in row 1.
int networkIndex(AdNetwork n) {
    return n == AdNetwork::First ? 0 : 1;
}
// The enumerator's own value is the column in shows_, which has three, so a format valued 3 or
// more would index past the row.
int formatIndex(AdFormat f) {
    return static_cast<int>(f);
}

// One load in flight: completes when its time is up, with or without fill.
struct PendingLoad {
    bool active = false;
    // Means something only while active is true; a finished or cancelled load leaves its last
    // value behind.
    float secondsLeft = 0.0f;

    // The delay is read here, so changing the setting does not touch a load already in flight.
    // Calling start() again begins the whole wait anew.
    void start() {
        active = true;
        secondsLeft = adSimulation().loadDelay();
    }
    // True once, in the frame the load completes.
    bool advance(float dt, bool& justStarted) {
        if (!active) return false;
        // The flag belongs to the caller, which sets it next to start(). With a delay of 0.5 and
        // frames of 0.25, the first advance just clears the flag, the second leaves 0.25 and the
        // third completes. Even a delay of zero therefore needs two advances.
        if (justStarted) {  // a load asked for during this frame's work waits for the next one
            justStarted = false;
            return false;
        }
        secondsLeft -= dt;
        if (secondsLeft > 0.0f) return false;
        // Cleared before the caller raises its events, so a handler that asks for another load at
        // once does not have that load cancelled here.
        active = false;
        return true;
    }
};

class Simulator;
Simulator& simulator();

// Kept outside the banners because the network holds them weakly: the count has to outlast a
// banner its owner has dropped.
int bannerShowCalls = 0;  // across every banner since the last reset

// A banner is visible once loaded unless it was hidden; hidden_ starts false, so show() is not
// required first. Destroying is final: afterwards the calls that change it do nothing.
class SimBanner : public AdBanner {
  public:
    SimBanner(std::string unitId, BannerSize size, BannerPosition position)
        : unitId_(std::move(unitId)), size_(size), position_(position) {}

    // loaded_ is left alone, so a banner already on display stays up while its refresh loads, and
    // also if that refresh finds no fill.
    void load(const AdLoadRequest&) override {
        if (destroyed_) return;
        load_.start();
        fresh_ = true;
    }
    // Counts calls, not appearances: a show() before anything has loaded, or on a banner already
    // visible, still adds one to both counters.
    void show() override {
        if (destroyed_) return;
        hidden_ = false;
        ++timesShown_;
        ++bannerShowCalls;
    }
    void hide() override {
        if (!destroyed_) hidden_ = true;
    }
    void setPosition(BannerPosition position) override {
        if (!destroyed_) position_ = position;
    }
    void destroy() override {
        destroyed_ = true;
        loaded_ = false;
        // Stops the countdown, so no loaded or failed event arrives for a banner destroyed while
        // loading.
        load_.active = false;
    }

    void advance(float dt) {
        if (!load_.advance(dt, fresh_)) return;
        if (adSimulation().fills(AdNetwork::First, AdFormat::Banner)) {
            // Set before the event so that a handler asking about the banner already finds it
            // loaded.
            loaded_ = true;
            events.loaded.raise();
        } else {
            events.failedToLoad.raise("No fill");
        }
    }
    bool onShow() const { return !destroyed_ && loaded_ && !hidden_; }
    AdSimulation::BannerPlace place() const {
        return AdSimulation::BannerPlace{static_cast<int>(position_), static_cast<int>(size_)};
    }
    // A destroyed banner that its owner still holds is reported too, with the first value false.
    AdSimulation::Banner state() const {
        return AdSimulation::Banner{!destroyed_,
                                    !destroyed_ && loaded_ && !hidden_,
                                    static_cast<int>(position_),
                                    static_cast<int>(size_),
                                    unitId_,
                                    timesShown_};
    }

  private:
    std::string unitId_;
    BannerSize size_;
    BannerPosition position_;
    PendingLoad load_;
    // Handed to PendingLoad as justStarted: load() sets it and the next advance clears it.
    bool fresh_ = false;
    bool loaded_ = false;
    bool hidden_ = false;
    bool destroyed_ = false;
    int timesShown_ = 0;
};

// The show hands the simulator a shared pointer to this object, so it must be owned by a
// shared_ptr, as createInterstitial arranges; otherwise shared_from_this() throws.
class SimInterstitial : public AdInterstitial,
                        public std::enable_shared_from_this<SimInterstitial> {
  public:
    explicit SimInterstitial(std::string unitId) : unitId_(std::move(unitId)) {}

    void load(const AdLoadRequest&) override {
        if (destroyed_) return;
        // Unlike a banner, an interstitial gives up the ad it holds as soon as a new load is asked
        // for, so isLoaded() is false until that load fills.
        loaded_ = false;
        load_.start();
        fresh_ = true;
    }
    bool isLoaded() const override { return loaded_ && !destroyed_; }
    void show() override;
    // Does not end a showing in progress: the simulator holds its own pointer and still raises
    // closed when the time is up.
    void destroy() override {
        destroyed_ = true;
        loaded_ = false;
        load_.active = false;
    }

    void advance(float dt) {
        if (!load_.advance(dt, fresh_)) return;
        if (adSimulation().fills(AdNetwork::First, AdFormat::Interstitial)) {
            loaded_ = true;
            events.loaded.raise();
        } else {
            events.failedToLoad.raise("No fill");
        }
    }

  private:
    std::string unitId_;
    PendingLoad load_;
    bool fresh_ = false;
    bool loaded_ = false;
    bool destroyed_ = false;
};

// There is one such object, a member of SimFirstNetwork, handed out by reference. Its events and
// state therefore carry over from one video to the next until reset().
class SimRewardedVideo : public AdRewardedVideo {
  public:
    void load(const AdLoadRequest&, std::string_view adUnitId) override {
        unitId_ = std::string(adUnitId);
        // With a video already held, no countdown starts and no loaded or failed event follows
        // this call.
        if (loaded_) return;  // the shared object holds one video at a time
        load_.start();
        fresh_ = true;
    }
    bool isLoaded() const override { return loaded_; }
    void show() override;

    void advance(float dt) {
        if (!load_.advance(dt, fresh_)) return;
        if (adSimulation().fills(AdNetwork::First, AdFormat::RewardedVideo)) {
            loaded_ = true;
            loaded.raise();
        } else {
            failedToLoad.raise("No fill");
        }
    }
    // The object lives as long as the simulator, so its handlers have to be cleared by hand; left
    // in place, they would be called again after the reset.
    void reset() {
        load_ = {};
        fresh_ = loaded_ = false;
        unitId_.clear();
        loaded.clear();
        failedToLoad.clear();
        opening.clear();
        started.clear();
        rewarded.clear();
        closed.clear();
        leavingApplication.clear();
    }

  private:
    friend class Simulator;
    std::string unitId_;
    PendingLoad load_;
    bool fresh_ = false;
    bool loaded_ = false;
};

struct Placement {
    std::string id;
    AdFormat format;
    PendingLoad load;
    bool fresh = false;
    // Set when a load fills and cleared when a show is accepted, so one load serves one show.
    bool ready = false;
};

// Works with a fixed pair of placements. An id outside the pair is ignored by load(), reads as not
// ready, and is reported to the listener as an error by show().
class SimSecondNetwork : public SecondAdNetwork {
  public:
    void initialize(std::string_view gameId, bool testMode) override {
        gameId_ = std::string(gameId);
        testMode_ = testMode;
        initialized_ = true;
        // The first loads start here without being asked for. A repeated initialize() starts only
        // the placements that are neither ready nor loading.
        for (Placement& p : placements_)
            startLoad(p);
    }
    void setListener(VideoAdsListener* l) override { listener_ = l; }
    VideoAdsListener* listener() const override { return listener_; }
    bool isReady(std::string_view placementId) const override {
        const Placement* p = find(placementId);
        return initialized_ && p && p->ready;
    }
    // Needed after each show to get the next ad, since a show does not start a new load by itself.
    void load(std::string_view placementId) override {
        if (Placement* p = find(placementId); p && initialized_) startLoad(*p);
    }
    void show(std::string_view placementId) override;
    void hideBanner(bool /*destroy*/) override { bannerShowing_ = false; }

    void advance(float dt) {
        for (Placement& p : placements_) {
            if (!p.load.advance(dt, p.fresh)) continue;
            if (adSimulation().fills(AdNetwork::Second, p.format)) {
                p.ready = true;
                // ready is already set, so the listener may show the ad from inside this call.
                // listener_ is read again for each placement, so a listener replaced during a
                // callback gets no further calls.
                if (listener_) listener_->OnVideoAdsReady(p.id);
            } else if (listener_) {
                // No retry follows: the placement stays empty until load() or initialize() is
                // called again.
                listener_->OnVideoAdsDidError("No fill for placement " + p.id);
            }
        }
    }
    void reset() {
        gameId_.clear();
        testMode_ = false;
        initialized_ = false;
        listener_ = nullptr;
        bannerShowing_ = false;
        // Only the loading state is wiped; each placement keeps its id and format, which are set
        // once at construction.
        for (Placement& p : placements_) {
            p.load = {};
            p.fresh = p.ready = false;
        }
    }

  private:
    Placement* find(std::string_view id) {
        for (Placement& p : placements_)
            if (p.id == id) return &p;
        return nullptr;
    }
    const Placement* find(std::string_view id) const {
        // Reuses the lookup below the cast, which changes nothing, and the result becomes const
        // again on return.
        return const_cast<SimSecondNetwork*>(this)->find(id);
    }
    static void startLoad(Placement& p) {
        // Asking again during a load must not restart its countdown, or a caller polling with
        // load() every frame would never get an ad.
        if (p.ready || p.load.active) return;
        p.load.start();
        p.fresh = true;
    }

    std::array<Placement, 2> placements_{
        Placement{std::string(kDefaultPlacement), AdFormat::Interstitial, {}, false, false},
        Placement{std::string(kRewardedPlacement), AdFormat::RewardedVideo, {}, false, false}};
    std::string gameId_;
    bool testMode_ = false;
    bool initialized_ = false;
    bool bannerShowing_ = false;
    // Borrowed, not owned: whoever sets it must clear it with setListener(nullptr) before the
    // listener is destroyed.
    VideoAdsListener* listener_ = nullptr;
};

// Banners and interstitials belong to the caller; the lists here hold weak pointers. Letting go of
// the last shared pointer ends an ad silently, together with any load it had running.
class SimFirstNetwork : public FirstAdNetwork {
  public:
    void initialize(std::string_view appId) override {
        appId_ = std::string(appId);
        initialized_ = true;
    }
    std::shared_ptr<AdBanner> createBanner(std::string_view adUnitId, BannerSize size,
                                           BannerPosition position) override {
        auto banner = std::make_shared<SimBanner>(std::string(adUnitId), size, position);
        // Dead entries are swept whenever a new banner is made, which keeps the list from growing
        // with each banner ever created.
        std::erase_if(banners_, [](const auto& w) { return w.expired(); });
        banners_.push_back(banner);
        return banner;
    }
    std::shared_ptr<AdInterstitial> createInterstitial(std::string_view adUnitId) override {
        auto ad = std::make_shared<SimInterstitial>(std::string(adUnitId));
        std::erase_if(interstitials_, [](const auto& w) { return w.expired(); });
        interstitials_.push_back(ad);
        return ad;
    }
    AdRewardedVideo& rewardedVideo() override { return video_; }

    void advance(float dt) {
        // Handlers may create ads: walk copies of the lists.
        scratchBanners_.clear();
        for (const auto& w : banners_)
            if (auto b = w.lock()) scratchBanners_.push_back(std::move(b));
        for (const auto& b : scratchBanners_)
            b->advance(dt);
        // Gives up the extra ownership at once; otherwise a banner its owner has dropped would
        // live on until the next frame.
        scratchBanners_.clear();
        scratchInterstitials_.clear();
        for (const auto& w : interstitials_)
            if (auto i = w.lock()) scratchInterstitials_.push_back(std::move(i));
        // An interstitial created and loaded by a banner handler a moment ago is already in this
        // walk, but its fresh flag keeps the frame's time from counting against it.
        for (const auto& i : scratchInterstitials_)
            i->advance(dt);
        scratchInterstitials_.clear();
        video_.advance(dt);
    }
    std::vector<AdSimulation::Banner> banners() const {
        std::vector<AdSimulation::Banner> out;
        for (const auto& w : banners_)
            if (auto b = w.lock()) out.push_back(b->state());
        return out;
    }
    // Fills the caller's vector rather than returning a new one, so a caller asking every frame
    // can reuse its storage; earlier contents are discarded.
    void bannersShowing(std::vector<AdSimulation::BannerPlace>& out) const {
        out.clear();
        for (const auto& w : banners_)
            if (auto b = w.lock())
                if (b->onShow()) out.push_back(b->place());
    }
    // Owners may still hold these ads, so each is destroyed before the lists are emptied.
    // Otherwise an interstitial loaded before the reset would still count as loaded and could be
    // shown.
    void reset() {
        for (const auto& w : banners_)
            if (auto b = w.lock()) b->destroy();
        for (const auto& w : interstitials_)
            if (auto i = w.lock()) i->destroy();
        banners_.clear();
        interstitials_.clear();
        video_.reset();
        appId_.clear();
        initialized_ = false;
    }
    SimRewardedVideo& video() { return video_; }

  private:
    std::string appId_;
    bool initialized_ = false;
    std::vector<std::weak_ptr<SimBanner>> banners_;
    std::vector<std::weak_ptr<SimInterstitial>> interstitials_;
    std::vector<std::shared_ptr<SimBanner>> scratchBanners_;
    std::vector<std::shared_ptr<SimInterstitial>> scratchInterstitials_;
    SimRewardedVideo video_;
};

// The one full-screen ad that can show at a time, and the engine whose frames move it all.
class Simulator : public engine::FrameService {
  public:
    SimFirstNetwork first;
    SimSecondNetwork second;

    struct Showing {
        bool active = false;
        // Marks the opening step as done, including for a video that fails and leaves the focus
        // alone; takesFocus says whether the focus really moved.
        bool focusTaken = false;
        bool takesFocus = true;
        AdNetwork network = AdNetwork::First;
        AdFormat format = AdFormat::Interstitial;
        std::string placement;
        ShowResult outcome = ShowResult::Finished;
        float secondsLeft = 0.0f;
        std::shared_ptr<SimInterstitial> interstitial;  // kept alive until it has closed
    };

    // False when another full-screen ad is up: the request is dropped, as a network would.
    bool begin(AdNetwork network, AdFormat format, std::string placement,
               std::shared_ptr<SimInterstitial> interstitial) {
        if (showing_.active) return false;
        const AdSimulation& sim = adSimulation();
        showing_ = Showing{};
        showing_.active = true;
        showing_.network = network;
        showing_.format = format;
        showing_.placement = std::move(placement);
        // The outcome is settled when the show begins, so changing the setting during a video
        // affects the next one.
        showing_.outcome =
            format == AdFormat::RewardedVideo ? sim.videoOutcome() : ShowResult::Finished;
        // A video that fails to play never opens, so the app keeps its focus.
        showing_.takesFocus = showing_.outcome != ShowResult::Failed;
        // With zero seconds, a failing video is finished in the same advance that handles its
        // opening step.
        showing_.secondsLeft = showing_.takesFocus ? sim.showSeconds() : 0.0f;
        showing_.interstitial = std::move(interstitial);
        // Reached only by accepted requests, so a show refused because another ad is up is not
        // counted.
        ++shows_[networkIndex(network)][formatIndex(format)];
        log(std::string("[ads] ") + (network == AdNetwork::First ? "first" : "second") +
            " network shows " + formatName(format));
        return true;
    }

    void advance(engine::Engine& engine, float dt) override {
        engine_ = &engine;
        if (showing_.active) {
            if (!showing_.focusTaken) {
                // Set before opened(), whose handlers may call close(); with the flag still false,
                // close() would open the ad a second time.
                showing_.focusTaken = true;
                if (showing_.takesFocus) {
                    engine.setFocus(false);
                    opened();
                }
            } else {
                // The opening frame takes nothing off the time. With 2 seconds to show and frames
                // of 0.5, the ad opens in the first advance and finishes in the fifth.
                showing_.secondsLeft -= dt;
            }
            // Checked afresh because an opening handler may have closed the ad, leaving nothing
            // active, and even begun another, whose focusTaken is still false and which must wait
            // for the next frame.
            if (showing_.active && showing_.focusTaken && showing_.secondsLeft <= 0.0f) finish();
        }
        // Loads move after the showing ad, so an ad shown from a loaded handler in this frame
        // opens in the next one.
        first.advance(dt);
        second.advance(dt);
    }

    // The player's close: the ad ends now.
    void close() {
        if (!showing_.active) return;
        if (!showing_.focusTaken) {
            // Closed before it ever took the focus: it still opened and closed.
            showing_.focusTaken = true;
            if (showing_.takesFocus && engine_) {
                engine_->setFocus(false);
                opened();
            }
        }
        if (showing_.active) finish();
    }

    AdSimulation::FullScreen fullScreen() const {
        return AdSimulation::FullScreen{
            showing_.active, showing_.network, showing_.format,
            showing_.active ? std::max(0.0f, showing_.secondsLeft) : 0.0f};
    }
    // Banners do not pass through begin(), so their number comes from the separate counter; the
    // second network has no banners here and reports 0.
    int shows(AdNetwork n, AdFormat f) const {
        if (f == AdFormat::Banner) return n == AdNetwork::First ? bannerShowCalls : 0;
        return shows_[networkIndex(n)][formatIndex(f)];
    }

    void bind(engine::Engine& engine) {
        // Binding the same engine twice must not register the service twice, which could advance
        // every countdown more than once a frame.
        if (engine_ == &engine && bound_) return;
        if (bound_ && engine_) engine_->removeFrameService(*this);
        engine_ = &engine;
        bound_ = true;
        engine.addFrameService(*this);
    }
    // A request from an engine that is no longer the bound one is ignored, so tearing down an old
    // engine leaves the new binding intact. Call it before the engine is destroyed, as engine_ is
    // a plain pointer.
    void unbind(engine::Engine& engine) {
        if (engine_ != &engine) return;
        if (bound_) engine.removeFrameService(*this);
        bound_ = false;
        engine_ = nullptr;
    }
    // An ad on screen is dropped without its closing events. The engine binding is kept, so frames
    // go on arriving.
    void reset() {
        showing_ = Showing{};
        for (auto& row : shows_)
            row.fill(0);
        bannerShowCalls = 0;
        first.reset();
        second.reset();
    }

  private:
    static const char* formatName(AdFormat f) {
        switch (f) {
            case AdFormat::Banner:
                return "a banner";
            case AdFormat::Interstitial:
                return "an interstitial";
            case AdFormat::RewardedVideo:
                return "a rewarded video";
        }
        return "an ad";
    }
    void log(const std::string& line) {
        if (engine_) engine_->log().info(line);
    }

    void opened() {
        if (showing_.network == AdNetwork::First) {
            if (showing_.format == AdFormat::RewardedVideo) {
                first.video().opening.raise();
                first.video().started.raise();
            } else if (showing_.interstitial) {
                showing_.interstitial->events.opening.raise();
            }
        } else if (VideoAdsListener* l = second.listener()) {
            l->OnVideoAdsDidStart(showing_.placement);
        }
    }

    // The ad goes away: the app has its focus back before the ad's last events arrive.
    void finish() {
        // The slot is emptied before any event goes out, so a closed handler can begin the next ad
        // straight away. The local copy keeps the interstitial alive while its handlers run.
        Showing done = std::move(showing_);
        showing_ = Showing{};
        if (done.takesFocus && engine_) engine_->setFocus(true);
        if (done.network == AdNetwork::First) {
            if (done.format == AdFormat::RewardedVideo) {
                // The reward comes before closed, so a closed handler can already tell whether it
                // was earned; any other outcome brings closed alone.
                if (done.outcome == ShowResult::Finished)
                    first.video().rewarded.raise(AdRewardedVideo::Reward{"stars", 10.0});
                first.video().closed.raise();
            } else if (done.interstitial) {
                done.interstitial->events.closed.raise();
            }
        } else if (VideoAdsListener* l = second.listener()) {
            l->OnVideoAdsDidFinish(done.placement, done.outcome);
        }
    }

    Showing showing_;
    std::array<std::array<int, 3>, 2> shows_{};
    engine::Engine* engine_ = nullptr;
    bool bound_ = false;
};

Simulator& simulator() {
    static Simulator s;
    return s;
}

// Null means the simulated network is used. Neither pointer is owned, so a replacement must stay
// alive while it is installed.
FirstAdNetwork* currentFirst = nullptr;
SecondAdNetwork* currentSecond = nullptr;

}  // namespace

// loaded_ is cleared only when the simulator accepts the ad; one turned away because another is on
// screen stays loaded for a later try.
void SimInterstitial::show() {
    if (!isLoaded()) return;
    if (simulator().begin(AdNetwork::First, AdFormat::Interstitial, unitId_, shared_from_this()))
        loaded_ = false;  // one load shows once
}

void SimRewardedVideo::show() {
    if (!loaded_) return;
    // No pointer is passed to keep the video alive, because it is part of the simulator itself.
    if (simulator().begin(AdNetwork::First, AdFormat::RewardedVideo, unitId_, nullptr))
        loaded_ = false;
}

// Being unready is reported to the listener, but a show turned away because another ad is up is
// not: it just leaves the placement ready.
void SimSecondNetwork::show(std::string_view placementId) {
    Placement* p = find(placementId);
    if (!initialized_ || !p || !p->ready) {
        if (listener_)
            listener_->OnVideoAdsDidError("Placement not ready: " + std::string(placementId));
        return;
    }
    if (simulator().begin(AdNetwork::Second, p->format, p->id, nullptr)) p->ready = false;
}

// The choice is made on each call, so code that keeps the returned reference will not notice a
// later replacement.
FirstAdNetwork& firstAdNetwork() {
    return currentFirst ? *currentFirst : simulator().first;
}
SecondAdNetwork& secondAdNetwork() {
    return currentSecond ? *currentSecond : simulator().second;
}
void setFirstAdNetwork(FirstAdNetwork* network) {
    currentFirst = network;
}
void setSecondAdNetwork(SecondAdNetwork* network) {
    currentSecond = network;
}

void bindAdServices(engine::Engine& engine) {
    simulator().bind(engine);
}
void unbindAdServices(engine::Engine& engine) {
    simulator().unbind(engine);
}

// The read-out half of the simulation's surface lives here, beside the state it reads.
std::vector<AdSimulation::Banner> AdSimulation::banners() const {
    return simulator().first.banners();
}
void AdSimulation::bannersShowing(std::vector<BannerPlace>& out) const {
    simulator().first.bannersShowing(out);
}
AdSimulation::FullScreen AdSimulation::fullScreen() const {
    return simulator().fullScreen();
}
void AdSimulation::closeFullScreen() {
    simulator().close();
}
int AdSimulation::shows(AdNetwork network, AdFormat format) const {
    return simulator().shows(network, format);
}
// Replacements installed through the setters stay in place; this touches just the simulated pair.
void resetSimulatedAdNetworks() {
    simulator().reset();
}

}  // namespace services
