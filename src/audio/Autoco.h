#pragma once
// The tempo tracker of the beat detector: a leaky autocorrelation of the onset strength over
// `del_length` lags, each lag weighted by how close its tempo lies to 120 beats per minute.

#include <cstdint>
#include <vector>

namespace game {

class Autoco {
  public:
    std::int32_t del_length = 0;  // number of lags
    float decay = 0.0f;           // smoothing factor
    std::vector<float> delays;    // ring of the last del_length inputs
    std::vector<float> outputs;   // smoothed autocorrelation per lag
    std::int32_t indx = 0;        // next write position in delays
    std::vector<float> bpms;      // tempo each lag stands for; lag 0 is infinite
    std::vector<float> rweight;   // tempo-preference weight per lag; lag 0 is 0
    float wmidbpm = 120.0f;       // centre of the tempo preference
    float woctavewidth = 0.0f;    // width of the tempo preference (a divisor of the octaves)

    // `len` lags of `framePeriod` seconds each.
    Autoco(int len, float alpha, float framePeriod, float bandwidth);

    // Feeds one onset value.
    void newVal(float val);
    // The weighted autocorrelation at lag `del`.
    float autoco(int del) const;
    // The mean tempo of all lags: infinite, since it includes lag 0.
    float avgBpm() const;
};

}  // namespace game
