#pragma once
// The interface's one palette, type scale and corner sizes (docs/look.md shows them). Every
// screen takes its colours and text sizes from here, and the window's default looks too, so a
// change of colour is made once.

#include "platform/engine/Math.h"

namespace scenes::look {

using engine::Vec4;

// Surfaces, darkest first: the shade behind an open panel, a panel, a card on it, a chosen card.
inline constexpr Vec4 kShade{0.03f, 0.02f, 0.08f, 0.94f};
inline constexpr Vec4 kPanel{0.12f, 0.10f, 0.24f, 0.97f};
inline constexpr Vec4 kCard{0.16f, 0.12f, 0.31f, 0.92f};
inline constexpr Vec4 kCardChosen{0.30f, 0.20f, 0.52f, 1.0f};
inline constexpr Vec4 kBand{0.05f, 0.03f, 0.12f, 0.85f};  // a price or a lock's strip
inline constexpr Vec4 kTrack{1.0f, 1.0f, 1.0f, 0.15f};    // under a bar's fill

// Accents: the main action, stars and everything chosen, the secondary actions.
inline constexpr Vec4 kCoral{0.97f, 0.42f, 0.29f, 1.0f};
inline constexpr Vec4 kCoralEdge{0.62f, 0.20f, 0.16f, 1.0f};
inline constexpr Vec4 kGold{1.0f, 0.84f, 0.20f, 1.0f};
inline constexpr Vec4 kViolet{0.34f, 0.27f, 0.58f, 1.0f};  // a service or secondary button
inline constexpr Vec4 kSky{0.45f, 0.85f, 1.0f, 1.0f};      // a power-up's time
inline constexpr Vec4 kOn{0.20f, 0.68f, 0.36f, 1.0f};      // a switch that is on
inline constexpr Vec4 kOff{0.38f, 0.38f, 0.44f, 1.0f};     // and off; a disabled button
inline constexpr Vec4 kRefusal{1.0f, 0.45f, 0.40f, 1.0f};  // what a refused buy says

// Words: white for what matters, lilac for captions, grey for what cannot be had yet.
inline constexpr Vec4 kText{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Vec4 kCaption{0.78f, 0.74f, 0.95f, 1.0f};
inline constexpr Vec4 kMuted{0.62f, 0.60f, 0.72f, 1.0f};
inline constexpr Vec4 kUnlit{0.35f, 0.35f, 0.35f, 1.0f};  // a star not earned

// The type scale, in UI pixels (the screen is 540 wide).
inline constexpr int kDisplay = 58;   // the game's title
inline constexpr int kHeadline = 44;  // PLAY, a character's name, a panel's heading
inline constexpr int kTitle = 32;     // the song, a record's value, a big button's words
inline constexpr int kBody = 24;      // a card's name, a panel's words
inline constexpr int kLabel = 18;     // captions, prices, the service buttons
inline constexpr int kSmall = 14;     // test controls

// Corners, in UI pixels.
inline constexpr float kPanelRadius = 18.0f;
inline constexpr float kCardRadius = 12.0f;
inline constexpr float kChipRadius = 8.0f;
inline constexpr float kChosenOutline = 3.0f;  // the gold ring of a chosen card

}  // namespace scenes::look
