/*
 * Each onset goes into a ring and is multiplied with every value the ring holds; the products feed
 * one smoothed output per lag, which autoco() scales by a weight fixed in the constructor. The
 * ring starts zeroed, so lags reaching back before the first input add nothing.
 */
#include "audio/Autoco.h"

#include <cmath>
#include <cstddef>

namespace game {

Autoco::Autoco(int len, float alpha, float framePeriod, float bandwidth) {
    const auto n = static_cast<std::size_t>(len);
    wmidbpm = 120.0f;
    decay = alpha;
    woctavewidth = bandwidth;
    del_length = len;
    delays.assign(n, 0.0f);
    outputs.assign(n, 0.0f);
    bpms.assign(n, 0.0f);
    rweight.assign(n, 0.0f);
    indx = 0;
    const double ln2 = std::log(2.0);
    for (std::size_t i = 0; i < n; ++i) {
        // At 1024 / 44100 s per frame, lag 20 is about 0.464 s, or 129 BPM. Lag 0 divides by zero:
        // infinity here, hence exp(-infinity) = 0 as its weight.
        bpms[i] = 60.0f / (static_cast<float>(i) * framePeriod);
        const float ratio = bpms[i] / wmidbpm;
        const double octaves = std::log(static_cast<double>(ratio)) / ln2;
        const double x = octaves / static_cast<double>(woctavewidth);
        rweight[i] = static_cast<float>(std::exp(-0.5 * (x * x)));
    }
}

void Autoco::newVal(float val) {
    const auto at = static_cast<std::size_t>(indx);
    delays[at] = val;
    for (int i = 0; i < del_length; ++i) {
        int lagged = indx - i;  // (indx - i) mod del_length: both lie in 0 .. del_length - 1
        if (lagged < 0) lagged += del_length;
        const auto j = static_cast<std::size_t>(lagged);
        float& out = outputs[static_cast<std::size_t>(i)];
        // A decay of 0.997 moves the output 0.3 % of the way to the new product.
        out = out + (1.0f - decay) * (delays[at] * delays[j] - out);
    }
    indx = indx + 1;
    if (indx >= del_length) indx = 0;
}

float Autoco::autoco(int del) const {
    const auto i = static_cast<std::size_t>(del);
    return rweight[i] * outputs[i];
}

float Autoco::avgBpm() const {
    float sum = 0.0f;
    for (const float b : bpms)
        sum += b;
    return sum / static_cast<float>(del_length);
}

}  // namespace game
