#pragma once
// The advertising layer: two ad networks behind one interface each, shaped by what the ads
// coordinator asks of them. The first network serves banners, interstitials and one shared
// rewarded-video object, and reports through events; the second serves placements that are tested
// for readiness, loaded and shown, and reports show results to one listener.
//
// The program's networks are simulated (SimulatedAdNetworks.cpp, driven by ServiceSimulation.h):
// they load after a delay of real time, may have no fill, and take the app's focus while a
// full-screen ad shows. Everything runs on the main thread; events fire from the engine's frame.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services/ServiceSimulation.h"

namespace engine {
class Engine;
}

namespace services {

// Numbered as the networks number them.
enum class BannerPosition {
    Top = 0,
    Bottom = 1,
    TopLeft = 2,
    TopRight = 3,
    BottomLeft = 4,
    BottomRight = 5,
    Center = 6
};
// The standard banner, the full-width banner and the medium rectangle.
enum class BannerSize { Banner = 0, SmartBanner = 1, MediumRectangle = 2 };

// What a load asks for. The game asks for nothing in particular: no keywords, no targeting.
struct AdLoadRequest {};

// A listener list of one event; handlers added in code, called in the order added.
template <class... Args>
class AdEvent {
  public:
    void add(std::function<void(Args...)> handler) { handlers_.push_back(std::move(handler)); }
    void clear() { handlers_.clear(); }
    void raise(Args... args) const {
        // A handler may add another; that one waits for the next raise.
        const std::size_t n = handlers_.size();
        for (std::size_t i = 0; i < n; ++i)
            if (handlers_[i]) handlers_[i](args...);
    }
    std::size_t size() const { return handlers_.size(); }

  private:
    std::vector<std::function<void(Args...)>> handlers_;
};

// Events of a banner or an interstitial.
struct AdEvents {
    AdEvent<> loaded;
    AdEvent<std::string> failedToLoad;  // the network's reason
    AdEvent<> opening;
    AdEvent<> closed;
    AdEvent<> leavingApplication;
};

// A banner of the first network. Once destroyed every operation does nothing, so a handle kept
// after the destroy is harmless to touch again.
class AdBanner {
  public:
    virtual ~AdBanner() = default;
    virtual void load(const AdLoadRequest& request) = 0;  // shows itself once loaded, unless hidden
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void setPosition(BannerPosition position) = 0;
    virtual void destroy() = 0;
    AdEvents events;
};

class AdInterstitial {
  public:
    virtual ~AdInterstitial() = default;
    virtual void load(const AdLoadRequest& request) = 0;
    virtual bool isLoaded() const = 0;
    virtual void show() = 0;  // nothing unless loaded; one load shows once
    virtual void destroy() = 0;
    AdEvents events;
};

// The first network's one rewarded-video object, shared by the whole app.
class AdRewardedVideo {
  public:
    virtual ~AdRewardedVideo() = default;
    virtual void load(const AdLoadRequest& request, std::string_view adUnitId) = 0;
    virtual bool isLoaded() const = 0;
    virtual void show() = 0;
    struct Reward {
        std::string type;
        double amount;
    };
    AdEvent<> loaded;
    AdEvent<std::string> failedToLoad;
    AdEvent<> opening;
    AdEvent<> started;
    AdEvent<Reward> rewarded;  // before closed, and only for a video watched to its end
    AdEvent<> closed;
    AdEvent<> leavingApplication;
};

class FirstAdNetwork {
  public:
    virtual ~FirstAdNetwork() = default;
    virtual void initialize(std::string_view appId) = 0;
    virtual std::shared_ptr<AdBanner> createBanner(std::string_view adUnitId, BannerSize size,
                                                   BannerPosition position) = 0;
    virtual std::shared_ptr<AdInterstitial> createInterstitial(std::string_view adUnitId) = 0;
    virtual AdRewardedVideo& rewardedVideo() = 0;
};

// What the second network tells its listener about shows.
class VideoAdsListener {
  public:
    virtual ~VideoAdsListener() = default;
    virtual void OnVideoAdsReady(const std::string& placementId) = 0;
    virtual void OnVideoAdsDidError(const std::string& message) = 0;
    virtual void OnVideoAdsDidStart(const std::string& placementId) = 0;
    virtual void OnVideoAdsDidFinish(const std::string& placementId, ShowResult result) = 0;
};

class SecondAdNetwork {
  public:
    virtual ~SecondAdNetwork() = default;
    // The placement that plays without a name: a skippable, interstitial-style video.
    static constexpr std::string_view kDefaultPlacement = "video";
    // Starts loading every placement the game has.
    virtual void initialize(std::string_view gameId, bool testMode) = 0;
    // Null removes the listener; it must outlive its registration.
    virtual void setListener(VideoAdsListener* listener) = 0;
    virtual VideoAdsListener* listener() const = 0;
    virtual bool isReady(std::string_view placementId = kDefaultPlacement) const = 0;
    virtual void load(std::string_view placementId) = 0;
    virtual void show(std::string_view placementId = kDefaultPlacement) = 0;
    // Its banner, which the game only ever takes down.
    virtual void hideBanner(bool destroy) = 0;
};

// The program's networks (the simulated ones unless another is installed, which must outlive
// its use; null restores the simulated one).
FirstAdNetwork& firstAdNetwork();
SecondAdNetwork& secondAdNetwork();
void setFirstAdNetwork(FirstAdNetwork* network);
void setSecondAdNetwork(SecondAdNetwork* network);

// The simulated networks move on with the real time of this engine's frames (loads, shows, the
// app's focus). Binding again moves them to another engine; unbinding an engine they are not
// bound to does nothing.
void bindAdServices(engine::Engine& engine);
void unbindAdServices(engine::Engine& engine);

}  // namespace services
