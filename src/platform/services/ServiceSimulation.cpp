/*
 * Holds the settings of the simulated ad networks and game services in two shared objects, and
 * resets each along with the state its simulated clients keep.
 */
#include "platform/services/ServiceSimulation.h"

#include <algorithm>

namespace services {

namespace {
int index(AdNetwork n) {
    return n == AdNetwork::First ? 0 : 1;
}
int index(AdFormat f) {
    // The enum's order picks the column of fill_: Banner 0, Interstitial 1, RewardedVideo 2. A
    // further format would need a wider array.
    return static_cast<int>(f);
}
}  // namespace

void AdSimulation::setFill(AdNetwork network, AdFormat format, bool fills) {
    fill_[index(network)][index(format)] = fills;
}

bool AdSimulation::fills(AdNetwork network, AdFormat format) const {
    return fill_[index(network)][index(format)];
}

void AdSimulation::setVideoOutcome(ShowResult outcome) {
    videoOutcome_ = outcome;
}
void AdSimulation::setLoadDelay(float realSeconds) {
    // A negative delay counts as none: -1 is stored as 0.
    loadDelay_ = std::max(0.0f, realSeconds);
}
void AdSimulation::setShowSeconds(float realSeconds) {
    showSeconds_ = std::max(0.0f, realSeconds);
}

void resetSimulatedAdNetworks();    // SimulatedAdNetworks.cpp
void resetSimulatedGameServices();  // SimulatedGameServices.cpp

void AdSimulation::reset() {
    *this = AdSimulation{};
    // The assignment restores only the settings held here; the networks' own state needs this
    // separate call.
    resetSimulatedAdNetworks();
}

AdSimulation& adSimulation() {
    static AdSimulation simulation;
    return simulation;
}

void GameServicesSimulation::setSignInSucceeds(bool succeeds) {
    signInSucceeds_ = succeeds;
}
void GameServicesSimulation::reset() {
    *this = GameServicesSimulation{};
    resetSimulatedGameServices();
}

GameServicesSimulation& gameServicesSimulation() {
    static GameServicesSimulation simulation;
    return simulation;
}

}  // namespace services
