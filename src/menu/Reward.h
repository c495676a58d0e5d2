#pragma once
// One day of the daily-reward calendar. For the days that pay an amount, `unit` is also the
// saved key that receives it ("Stars" for stars).

#include <cstdint>
#include <string>

#include "platform/engine/Math.h"
#include "platform/engine/Ui.h"

namespace game {

// A picture, as this engine draws one: the colour its image widget takes.
using Sprite = engine::Vec4;

struct Reward {
    std::string unit;
    std::int32_t reward = 0;
    Sprite sprite{1.0f, 1.0f, 1.0f, 1.0f};
};

// The shape of a reward's picture: the currency's star for stars, a round token for the rest.
engine::ImageShape pictureShape(const Reward& reward);

}  // namespace game
