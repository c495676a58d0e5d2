#pragma once
// UI widgets as data: what the window draws and what the game sets. Presses become clicks through
// the touch router (TouchRouter.h), the same for the window, the scripts and the bot; unit tests
// can still click a button by its object's name. Rectangles are in screen pixels with the origin at
// the bottom-left corner, y up, as pointer positions are. Colours are red, green, blue, alpha in
// [0, 1].

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Math.h"

namespace engine {

class Engine;

struct Rect {
    Vec2 min{0.0f, 0.0f};  // bottom-left corner
    Vec2 size{0.0f, 0.0f};

    Vec2 max() const { return min + size; }
    bool contains(Vec2 point) const;
};

// A rectangle placed in its parent's. The anchors are fractions of the parent (0,0 bottom-left,
// 1,1 top-right): the rectangle spans from anchorMin to anchorMax and grows with its parent
// there, plus `size` (with equal anchors, `size` is simply the size). The pivot, a fraction of
// this rectangle, sits `anchoredPosition` away from the pivot's point between the anchors.
class UiRect : public Component {
  public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0.0f, 0.0f};
    Vec2 size{100.0f, 100.0f};
    // Among rectangles with no rectangle above them: higher ones draw over lower ones (and catch
    // presses first); equal ones keep their creation order.
    int sortOrder = 0;
    // How opaque the window draws this rectangle and everything inside it (a panel fading in);
    // presses do not look at it.
    float alpha = 1.0f;
    // A rectangle that has closed is still drawn, fading from its alpha to nothing, for `fadeOut`
    // seconds of unscaled time after `closedAt` (both set by whoever closes it, a panel's
    // presenter): only drawn, never pressed, not found by name, not in the tree's items.
    float fadeOut = 0.0f;
    double closedAt = -1.0;

    // Fill the parent exactly (panels, full-screen backgrounds).
    void stretch();
    Rect placeIn(const Rect& parent) const;
    // Inside the nearest parent object that has a rectangle, or else the whole screen.
    Rect screenRect() const;
};

enum class TextAlignment : std::uint8_t {
    TopLeft,
    Top,
    TopRight,
    Left,
    Center,
    Right,
    BottomLeft,
    Bottom,
    BottomRight,
};

class Text : public Component {
  public:
    std::string text;
    int fontSize = 32;  // pixels
    Vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
    TextAlignment alignment = TextAlignment::Center;
};

// Which edge a partly filled image grows from.
enum class FillDirection : std::uint8_t { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

// What an image is, drawn by the window in the image's colour inside its rectangle: the game
// only names the shape, so a headless run holds the same description a screen shows.
enum class ImageShape : std::uint8_t {
    Box,         // the whole rectangle (or rounded by `cornerRadius`)
    Circle,      // the largest circle inside it
    Star,        // five points, the currency and a song's record
    Lock,        // a padlock, on what is not bought yet
    Gear,        // the settings
    ArrowLeft,   // a chevron pointing left
    ArrowRight,  // and right
};

class Image : public Component {
  public:
    Vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
    FillDirection fillDirection = FillDirection::LeftToRight;
    ImageShape shape = ImageShape::Box;
    float cornerRadius = 0.0f;  // a box's corners, in UI units
    float outline = 0.0f;       // above 0: only a border this wide is drawn (a box or a circle)
    bool shadow = false;        // a soft shadow below it, as a panel lifted off the screen

    float fillAmount() const { return fillAmount_; }
    // Clamped to [0, 1]; a value that is not a number empties the image.
    void setFillAmount(float amount);
    // The part of the image's rectangle that is drawn at the current fill amount.
    Rect filledPart(const Rect& full) const;

  private:
    float fillAmount_ = 1.0f;
};

// How the window draws a button with no image of its own.
enum class ButtonLook {
    Raised,  // a face over a drop edge, labelled with its object's name when it has no text
    Lock,    // over a control not bought yet: the control shows through, dimmed, "LOCKED"
};

class Button : public Component {
  public:
    bool interactable = true;
    ButtonLook look = ButtonLook::Raised;
    Event<> clicked;

    // Raise `clicked` when the button is interactable and its object is active in the hierarchy;
    // whether it was raised.
    bool click();

  protected:
    void attached() override;
    void detached() override;
};

// A bar with a handle. `value` is the handle's place in [0, 1]; with two or more steps it snaps
// to evenly spaced values (0 or 1 step: any value).
class ScrollBar : public Component {
  public:
    Event<float> valueChanged;

    float value() const { return value_; }
    // Clamped and snapped; raises valueChanged with the new value when it differs from the old.
    void setValue(float value);
    void setValueWithoutNotify(float value);
    float handleSize() const { return handleSize_; }
    void setHandleSize(float size);  // clamped to [0, 1]
    int numberOfSteps() const { return steps_; }
    // Negative counts as 0. The value snaps to the new steps (and notifies if that moves it).
    void setNumberOfSteps(int steps);

  private:
    float snapped(float value) const;

    float value_ = 0.0f;
    float handleSize_ = 0.2f;
    int steps_ = 0;
};

// Lays out its children in rows from the top-left corner, `columns` cells per row.
class GridLayout : public Component {
  public:
    Vec2 cellSize{100.0f, 100.0f};
    Vec2 spacing{0.0f, 0.0f};
    int columns = 1;  // fewer than 1 counts as 1

    // The top-left corner of cell `index`, from the grid's top-left corner (rows go down).
    Vec2 cellOffset(int index) const;
    // Place every active child that has a rectangle in the next cell, in child order: anchored and
    // pivoted at the top-left, sized to the cell.
    void arrange() const;
};

class Camera;

// What `camera` sees, drawn by the window over this object's rectangle, in the interface's
// drawing order (over what is drawn before it, under what comes after): a second view of the
// scene, such as the shop's turning character. Drawn while the camera's object is active;
// headless it is only held.
class SceneView : public Component {
  public:
    Ref<Camera> camera;
};

enum class ClickResult : std::uint8_t { Clicked, NoSuchButton, NotInteractable };
const char* describe(ClickResult result);

// The button of the first active object with this name that has one, or null.
Button* findButton(Engine& engine, std::string_view objectName);
// Click that button by name, wherever it is and whatever covers it: for unit tests. Scripts and
// front ends press through Engine::touch(), as a finger would.
ClickResult clickButton(Engine& engine, std::string_view objectName);

}  // namespace engine
