#include "scenes/MenuObjects.h"

#include <cmath>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "audio/Setting.h"
#include "menu/DailyRewardsInterface.h"
#include "menu/SongHolder.h"
#include "menu/StoredProgress.h"
#include "menu/UIManager.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Ui.h"
#include "presentation/HintPresenter.h"
#include "presentation/PanelFadePresenter.h"
#include "run/GameManager.h"
#include "scenes/AccessibilityObjects.h"
#include "scenes/CalibrationObjects.h"
#include "scenes/Characters.h"
#include "scenes/SongPickerObjects.h"
#include "services/SignInLabel.h"

#include "scenes/UiLook.h"
#include "scenes/UiParts.h"

namespace scenes {

using engine::GameObject;
using engine::Vec2;
using engine::Vec4;

namespace {

using namespace look;

constexpr Vec4 kTestButton{0.32f, 0.32f, 0.40f, 1.0f};
constexpr float kRefusalSeconds = 2.0f;

// The top bar: the settings gear in the left corner and the balance in the right one, beside
// the banner's place at the middle of the top edge (320 wide: 110 to 430 of the 540).
constexpr float kTopBarY = 446.0f;
// A row of the settings panel.
constexpr Vec2 kSettingRow{320.0f, 56.0f};

// Puts a panel after its siblings, so that it draws over (and takes the presses before) the
// controls made after it.
void toFront(GameObject& o) {
    engine::Transform* parent = o.transform().parent();
    if (!parent) return;
    o.transform().setParent(nullptr, false);
    o.transform().setParent(parent, false);
}

GameObject& panel(engine::Engine& e, const std::string& name, GameObject& parent, bool active) {
    GameObject& o = e.createObject(name, &parent.transform());
    o.addComponent<engine::UiRect>().stretch();
    game::presentation::fadeInOnOpen(o);
    o.setActive(active);
    return o;
}

engine::Ref<engine::Text> text(engine::Engine& e, const std::string& name, GameObject& parent,
                               Vec2 at, const std::string& value, int fontSize = 36) {
    return uiText(e, name, parent, at, Vec2(440.0f, 56.0f), value, fontSize);
}

// A button whose click runs `action`.
GameObject& button(engine::Engine& e, const std::string& name, GameObject& parent, Vec2 at,
                   Vec2 size, std::function<void()> action, bool active = true) {
    GameObject& o = uiChild(e, name, parent, at, size, active);
    o.addComponent<engine::Button>().clicked.bind(std::move(action));
    return o;
}

// The words on a button, on a child that takes no clicks.
void caption(engine::Engine& e, GameObject& button, const std::string& words, int fontSize = 26) {
    const engine::UiRect* r = button.getComponent<engine::UiRect>();
    uiText(e, button.name() + "Label", button, Vec2(0.0f, 0.0f), r ? r->size : Vec2(200.0f, 60.0f),
           words, fontSize);
}

// A mode or map button's name, in its upper half: the lower half is left to the price of its
// lock, so the two never cover each other.
void upperCaption(engine::Engine& e, GameObject& button, const std::string& words, int fontSize) {
    const engine::UiRect* r = button.getComponent<engine::UiRect>();
    const Vec2 size = r ? r->size : Vec2(120.0f, 90.0f);
    uiText(e, button.name() + "Label", button, Vec2(0.0f, 0.2f * size.y),
           Vec2(size.x - 8.0f, 0.45f * size.y), words, fontSize);
}

// What a lock asks: its price in stars, in its lower half, bright over the dimmed button.
void priceTag(engine::Engine& e, GameObject& lock, int price) {
    const engine::UiRect* r = lock.getComponent<engine::UiRect>();
    const Vec2 size = r ? r->size : Vec2(120.0f, 90.0f);
    GameObject& band = uiChild(e, lock.name() + "PriceBand", lock, Vec2(0.0f, -0.25f * size.y),
                               Vec2(size.x, 0.4f * size.y));
    auto& bandLook = band.addComponent<engine::Image>();
    bandLook.color = kBand;
    bandLook.cornerRadius = kChipRadius;
    // The padlock, the price and a star, read left to right as "locked: 25 stars".
    const float h = 0.4f * size.y;
    const float glyph = std::min(h * 0.7f, 22.0f);
    uiShape(e, lock.name() + "Glyph", band, Vec2(-0.5f * size.x + 6.0f + 0.5f * glyph, 0.0f),
            Vec2(glyph), engine::ImageShape::Lock, kText);
    auto priceText = uiText(e, lock.name() + "Price", band, Vec2(4.0f, 0.0f),
                            Vec2(size.x - 2.0f * glyph - 20.0f, h), std::to_string(price), kLabel);
    priceText->color = kGold;
    uiShape(e, lock.name() + "Star", band, Vec2(0.5f * size.x - 6.0f - 0.5f * glyph, 0.0f),
            Vec2(glyph), engine::ImageShape::Star, kGold);
}

// The star of the currency, before a number of stars.
void starGlyph(engine::Engine& e, const std::string& name, GameObject& parent, Vec2 at,
               float side) {
    uiShape(e, name, parent, at, Vec2(side), engine::ImageShape::Star, kGold);
}

// A plain label (no clicks) in a smaller, softer type, for captions of numbers and sections.
engine::Ref<engine::Text> label(engine::Engine& e, const std::string& name, GameObject& parent,
                                Vec2 at, Vec2 size, const std::string& value, int fontSize) {
    auto t = uiText(e, name, parent, at, size, value, fontSize);
    t->color = kCaption;
    return t;
}

// A dark rounded card behind a group of texts.
GameObject& card(engine::Engine& e, const std::string& name, GameObject& parent, Vec2 at,
                 Vec2 size) {
    GameObject& o = uiChild(e, name, parent, at, size);
    cardLook(o, kCard, kCardRadius);
    return o;
}

// A flat rounded button of the second rank (services, settings, the shop's arrows): it makes
// room for the one raised coral button of a screen.
GameObject& chipButton(engine::Engine& e, const std::string& name, GameObject& parent, Vec2 at,
                       Vec2 size, std::function<void()> action, bool active = true) {
    GameObject& o = uiChild(e, name, parent, at, size, active);
    cardLook(o, kViolet, kChipRadius).shadow = false;
    o.addComponent<engine::Button>().clicked.bind(std::move(action));
    return o;
}

// Marks the chosen one of a row of cards: the chosen card lifts to a brighter face with a gold
// ring; the others stay plain. `chosen` is read every frame the menu shows, so it must be cheap.
class ChoiceMarks : public engine::Behaviour {
  public:
    struct Card {
        int value = 0;
        engine::Ref<engine::Image> face;
        engine::ObjectRef ring;
    };
    std::vector<Card> cards;
    std::function<int()> chosen;

    void update() override {
        const int now = chosen ? chosen() : -1;
        if (now == shown_) return;
        shown_ = now;
        for (const Card& c : cards) {
            if (engine::Image* f = c.face.get()) f->color = c.value == now ? kCardChosen : kCard;
            if (GameObject* r = c.ring.get()) r->setActive(c.value == now);
        }
    }

  private:
    int shown_ = -1000;
};

// A click that runs one operation of the menu's controller.
std::function<void()> call(const engine::Ref<game::SongHolder>& holder,
                           void (game::SongHolder::*op)()) {
    return [holder, op] {
        if (game::SongHolder* h = holder.get()) (h->*op)();
    };
}

std::function<void()> setActive(GameObject& target, bool on) {
    return [ref = engine::ObjectRef(target), on] {
        if (GameObject* o = ref.get()) o->setActive(on);
    };
}

// A press on a locked button lands on its lock overlay, which lies over it.
std::function<void()> unlessLocked(const engine::ObjectRef& lock, std::function<void()> action) {
    return [lock, action = std::move(action)] {
        if (GameObject* l = lock.get(); l && l->activeInHierarchy()) return;
        action();
    };
}

// A mode or map button that may lie under a lock: the lock is an overlay button that buys it.
struct LockableChoice {
    const char* name;
    const char* caption;
    int price;  // stars, shown on the lock
    int value;  // the mode or map it chooses
    const char* lock;
    void (game::SongHolder::*unlock)();
    engine::ObjectRef game::SongHolder::*overlay;
};

// One row of such buttons as cards, `step` apart from `x`, each choosing its value through
// `choose`; `marks` rings the chosen one.
void lockableRow(engine::Engine& e, game::SongHolder& holder, GameObject& row,
                 std::span<const LockableChoice> choices, float x, float step, Vec2 size,
                 int captionSize, int lockedCaptionSize, void (game::SongHolder::*choose)(int),
                 ChoiceMarks& marks) {
    const engine::Ref<game::SongHolder> h(holder);
    for (const LockableChoice& m : choices) {
        GameObject& b = uiChild(e, m.name, row, Vec2(x, 0.0f), size);
        engine::Image& face = cardLook(b, kCard, kCardRadius);
        auto& ring = uiShape(e, std::string(m.name) + "Chosen", b, Vec2(0.0f), size + Vec2(6.0f),
                             engine::ImageShape::Box, kGold);
        ring.cornerRadius = kCardRadius + 3.0f;
        ring.outline = kChosenOutline;
        ring.gameObject().setActive(false);
        marks.cards.push_back(
            {m.value, engine::Ref<engine::Image>(face), engine::ObjectRef(ring.gameObject())});
        if (m.lock)
            upperCaption(e, b, m.caption, lockedCaptionSize);
        else
            caption(e, b, m.caption, captionSize);
        engine::ObjectRef lock;
        if (m.lock) {
            GameObject& overlay = button(e, m.lock, b, Vec2(0.0f, 0.0f), size, call(h, m.unlock));
            overlay.getComponent<engine::Button>()->look = engine::ButtonLook::Lock;
            priceTag(e, overlay, m.price);
            lock = engine::ObjectRef(overlay);
            holder.*m.overlay = lock;
        }
        b.addComponent<engine::Button>().clicked.bind(
            unlessLocked(lock, [h, choose, value = m.value] {
                if (game::SongHolder* s = h.get()) (s->*choose)(value);
            }));
        x += step;
    }
}

std::function<void()> both(std::function<void()> first, std::function<void()> second) {
    return [first = std::move(first), second = std::move(second)] {
        first();
        second();
    };
}

// A paged panel: its pages (page 0 shown), then its text line and its continue button.
// Each page carries its heading; the panel's text line below it changes with the page.
GameObject& pagedPanel(engine::Engine& e, const std::string& name, GameObject& parent,
                       const std::vector<const char*>& headings, const std::string& firstText,
                       engine::Ref<engine::Text>& textField, std::function<void()> onContinue) {
    GameObject& p = panel(e, name, parent, false);
    // The menu stays out of sight behind it: the panel's words lie on one card.
    p.addComponent<engine::Image>().color = kShade;
    for (std::size_t i = 0; i < headings.size(); ++i) {
        GameObject& page = uiChild(e, name + "Page" + std::to_string(i), p, Vec2(0.0f, 40.0f),
                                   Vec2(460.0f, 520.0f), i == 0);
        cardLook(page, kPanel, kPanelRadius);
        uiText(e, name + "Heading" + std::to_string(i), page, Vec2(0.0f, 190.0f),
               Vec2(440.0f, 60.0f), headings[i], 38)
            ->color = kGold;
    }
    textField =
        uiText(e, name + "Text", p, Vec2(0.0f, 20.0f), Vec2(400.0f, 240.0f), firstText, kBody + 4);
    caption(e,
            button(e, name + "Continue", p, Vec2(0.0f, -150.0f), Vec2(240.0f, 76.0f),
                   std::move(onContinue)),
            "Continue", 28);
    return p;
}

// What the menu's "Close" animation looks like here: the controller's panels go away when the
// interface manager closes the menu. It reads the trigger's count and leaves the trigger set for
// whatever else plays the animation.
class MenuPanelsCloser : public engine::Behaviour {
  public:
    void update() override {
        game::UIManager* ui = game::UIManager::Instance();
        engine::Animator* anim = ui ? ui->menuAnim.get() : nullptr;
        if (!anim) return;
        const std::uint32_t closes = anim->triggerCount("Close");
        if (!seen_) {
            seen_ = true;
            closesSeen_ = closes;
        }
        if (closes != closesSeen_) gameObject().setActive(false);
    }

  private:
    bool seen_ = false;
    std::uint32_t closesSeen_ = 0;
};

// The name of the character the carousel shows, above it.
class CharacterName : public engine::Behaviour {
  public:
    engine::Ref<game::SongHolder> holder;
    engine::Ref<engine::Text> text;
    engine::Ref<engine::Image> portrait;  // in the character's own colour

    void update() override {
        const game::SongHolder* s = holder.get();
        engine::Text* t = text.get();
        if (!s || !t || s->currentPlayer == shown_) return;
        shown_ = s->currentPlayer;
        const auto index = static_cast<std::size_t>(shown_);
        const bool known = index < kCharacters.size();
        t->text = known ? kCharacters[index].name : "";
        if (engine::Image* p = portrait.get())
            p->color = known ? kCharacters[index].barColor : Vec4(0.4f, 0.4f, 0.45f, 1.0f);
    }

  private:
    int shown_ = -1;
};

// "Not enough stars", hidden until a buy is refused; it shows for a while, then hides itself.
// Words only: it takes no presses from the controls around it.
engine::ObjectRef notEnoughStars(engine::Engine& e, const std::string& name, GameObject& parent,
                                 Vec2 at, Vec2 size, int fontSize) {
    auto words = uiText(e, name, parent, at, size, "Not enough stars", fontSize);
    words->color = kRefusal;
    auto& look = words->gameObject().addComponent<game::HintPresenter>();
    look.text = words;
    look.showFor = kRefusalSeconds;
    words->gameObject().setActive(false);
    return engine::ObjectRef(words->gameObject());
}

// Turns the shop's characters about their upright axis while they show, so the player sees them
// from every side: `angle` degrees now, `degreesPerSecond` on in real time.
class Turntable : public engine::Behaviour {
  public:
    float angle = 0.0f;
    float degreesPerSecond = 40.0f;

    void update() override {
        angle = std::fmod(angle + degreesPerSecond * engine().clock().unscaledDeltaTime, 360.0f);
        transform().setLocalEulerAngles(engine::Vec3(0.0f, angle, 0.0f));
    }
};

// The select button says which state the shown character is in: "Select" for an owned one,
// "Selected" (and greyed, as the controller leaves it) for the one that rides.
class SelectWords : public engine::Behaviour {
  public:
    engine::Ref<engine::Button> button;
    engine::Ref<engine::Text> words;

    void update() override {
        const engine::Button* b = button.get();
        engine::Text* t = words.get();
        if (!b || !t) return;
        const char* now = b->interactable ? "Select" : "Selected";
        if (t->text != now) t->text = now;
    }
};

// Keeps a second display of the balance equal to the menu's, whatever changed it (a buy, a
// video's stars, a daily reward).
class BalanceCopy : public engine::Behaviour {
  public:
    engine::Ref<engine::Text> from;
    engine::Ref<engine::Text> to;

    void update() override {
        const engine::Text* f = from.get();
        engine::Text* t = to.get();
        if (f && t && t->text != f->text) t->text = f->text;
    }
};

}  // namespace

game::SongHolder& buildMenuObjects(engine::Engine& e, game::GameManager& gm,
                                   const game::SongRef& song) {
    GameObject& menu = e.createObject("SongHolder");
    menu.addComponent<engine::UiRect>().stretch();
    auto& holder = menu.addComponent<game::SongHolder>();
    menu.addComponent<MenuPanelsCloser>();
    const engine::Ref<game::SongHolder> h(holder);

    holder.song = song;
    holder.RateUsURL = gm.storePageUrl;
    holder.MoreGamesURL = "https://velmora.example/games";
    holder.activeStars = Vec4(1.0f, 0.84f, 0.0f, 1.0f);
    holder.inactiveStars = Vec4(0.35f, 0.35f, 0.35f, 1.0f);

    // The top bar: the settings gear on the left, the balance on the right.
    GameObject& balance = card(e, "StarBalance", menu, Vec2(214.0f, kTopBarY), Vec2(100.0f, 44.0f));
    starGlyph(e, "StarBalanceIcon", balance, Vec2(-28.0f, 0.0f), 26.0f);
    holder.totalstarUIText =
        uiText(e, "TotalStarText", balance, Vec2(16.0f, 0.0f), Vec2(60.0f, 40.0f), "0", kBody + 4);
    holder.totalstarUIText->color = kGold;
    // Under the balance: a mode or map lock the balance cannot pay says so here.
    holder.menuNotEnoughStars = notEnoughStars(e, "MenuNotEnoughStars", menu, Vec2(170.0f, 408.0f),
                                               Vec2(190.0f, 28.0f), 16);

    // Under the title: the song with its star record. The room beside its name and the line
    // under its stars are kept for choosing among the songs.
    holder.songName = uiText(e, "SongName", menu, Vec2(0.0f, 290.0f), Vec2(320.0f, 46.0f),
                             song ? song->name : "", kTitle + 2);
    for (int i = 0; i < 3; ++i) {
        engine::Image& look = uiShape(e, "SongStar" + std::to_string(i), menu,
                                      Vec2(-40.0f + 40.0f * static_cast<float>(i), 250.0f),
                                      Vec2(34.0f, 34.0f), engine::ImageShape::Star,
                                      holder.inactiveStars);  // until the song's record lights it
        holder.stars[static_cast<std::size_t>(i)] = engine::Ref<engine::Image>(look);
    }
    buildSongPicker(e, menu, holder);

    // The three records, each with its caption; a dash until there is one.
    struct Record {
        const char* card;
        const char* caption;
        const char* value;
        engine::Ref<engine::Text> game::SongHolder::*field;
    };
    const Record records[] = {
        {"DistanceRecord", "Best distance", "DistanceHighText", &game::SongHolder::DistanceHighT},
        {"TimeTrialRecord", "Best time", "TimeTrialHighText", &game::SongHolder::TimeTrialHighT},
        {"ImpossibleRecord", "Best points", "ImpossibleHighText",
         &game::SongHolder::ImpossibleHighT},
    };
    float x = -172.0f;
    for (const Record& r : records) {
        GameObject& c = card(e, r.card, menu, Vec2(x, 162.0f), Vec2(164.0f, 70.0f));
        label(e, std::string(r.card) + "Caption", c, Vec2(0.0f, 20.0f), Vec2(156.0f, 26.0f),
              r.caption, kLabel);
        holder.*r.field =
            uiText(e, r.value, c, Vec2(0.0f, -13.0f), Vec2(156.0f, 36.0f), "\u2014", kTitle - 2);
        x += 172.0f;
    }
    caption(e,
            button(e, "PlaySongButton", menu, Vec2(0.0f, -264.0f), Vec2(320.0f, 92.0f),
                   call(h, &game::SongHolder::PlayWithStoredMap)),
            "PLAY", kHeadline);

    // The character shop: one menu model per character of the run, shown by the carousel.
    holder.totalPlayers = static_cast<int>(gm.PlayerMesh.size());
    if (GameObject* models = gm.MainMenuPlayers.get())
        for (int i = 0; i < holder.totalPlayers; ++i) {
            engine::GameObject& model =
                e.createObject("MenuCharacter" + std::to_string(i), &models->transform());
            buildCharacterModel(e, &model.transform(), i);
            model.setActive(false);
        }
    GameObject& shop = panel(e, "CharacterShop", menu, false);
    shop.addComponent<engine::Image>().color = kShade;
    auto& shownName = shop.addComponent<CharacterName>();
    shownName.holder = h;
    label(e, "CharacterShopTitle", shop, Vec2(0.0f, 330.0f), Vec2(300.0f, 36.0f), "Characters",
          kBody + 2);
    shownName.text = text(e, "CharacterNameText", shop, Vec2(0.0f, 270.0f), "", kHeadline);
    // What the player can spend, under the shop's top bar.
    GameObject& shopBalance =
        card(e, "ShopStarBalance", shop, Vec2(0.0f, 374.0f), Vec2(200.0f, 40.0f));
    starGlyph(e, "ShopStarBalanceIcon", shopBalance, Vec2(-74.0f, 0.0f), 24.0f);
    label(e, "ShopStarBalanceCaption", shopBalance, Vec2(-26.0f, 0.0f), Vec2(64.0f, 36.0f), "Stars",
          kLabel + 2);
    auto shopStars = uiText(e, "ShopStarText", shopBalance, Vec2(50.0f, 0.0f), Vec2(76.0f, 36.0f),
                            "0", kBody + 4);
    shopStars->color = kGold;
    auto& copy = shopBalance.addComponent<BalanceCopy>();
    copy.from = holder.totalstarUIText;
    copy.to = shopStars;
    const Vec2 stageSize{300.0f, 300.0f};
    GameObject& stage = uiChild(e, "CharacterStage", shop, Vec2(0.0f, 60.0f), stageSize);
    cardLook(stage, kPanel, kPanelRadius);
    // On the stage, the character shown, turning, as the menu's character camera sees it (the
    // camera shows while the shop is open).
    if (GameObject* cameraObject = gm.PlayerCamera.get())
        if (auto* camera = cameraObject->getComponent<engine::Camera>()) {
            camera->viewAspect = stageSize.x / stageSize.y;
            camera->farClip = 10.0f;  // the character alone, not the track far below
            stage.addComponent<engine::SceneView>().camera = engine::Ref<engine::Camera>(*camera);
        }
    if (GameObject* models = gm.MainMenuPlayers.get())
        models->addComponent<Turntable>().angle = models->transform().localEulerAngles().y;
    // Second in rank, over PLAY: the characters. The space between the two stays free: the
    // steering finger of the bot and the keyboard goes down there (the middle, 0.3 up).
    caption(e,
            chipButton(e, "ShopButton", menu, Vec2(0.0f, -152.0f), Vec2(220.0f, 48.0f),
                       both(setActive(shop, true), call(h, &game::SongHolder::ShowPlayers))),
            "Shop", kBody + 2);
    caption(e,
            button(e, "ShopBackButton", shop, Vec2(-212.0f, 426.0f), Vec2(92.0f, 56.0f),
                   both(call(h, &game::SongHolder::HidePlayers), setActive(shop, false))),
            "Back", 22);
    holder.leftArrow =
        engine::ObjectRef(chipButton(e, "LeftArrow", shop, Vec2(-212.0f, 60.0f),
                                     Vec2(76.0f, 120.0f), call(h, &game::SongHolder::LeftSelect)));
    uiShape(e, "LeftArrowGlyph", *holder.leftArrow, Vec2(0.0f), Vec2(40.0f),
            engine::ImageShape::ArrowLeft, kText);
    holder.rightArrow =
        engine::ObjectRef(chipButton(e, "RightArrow", shop, Vec2(212.0f, 60.0f),
                                     Vec2(76.0f, 120.0f), call(h, &game::SongHolder::RightSelect)));
    uiShape(e, "RightArrowGlyph", *holder.rightArrow, Vec2(0.0f), Vec2(40.0f),
            engine::ImageShape::ArrowRight, kText);
    // The power-up time of the character shown, captioned, over its bar.
    label(e, "PowerUpTimeCaption", shop, Vec2(-70.0f, -130.0f), Vec2(200.0f, 36.0f),
          "Power-up time", 22);
    holder.PowerUpTimeText =
        uiText(e, "PowerUpTimeText", shop, Vec2(90.0f, -130.0f), Vec2(120.0f, 36.0f), "", 28);
    uiShape(e, "PowerUpTimeTrack", shop, Vec2(0.0f, -166.0f), Vec2(300.0f, 14.0f),
            engine::ImageShape::Box, kTrack)
        .cornerRadius = 7.0f;
    holder.TimeBar =
        engine::Ref<engine::Image>(uiShape(e, "PowerUpTimeBar", shop, Vec2(0.0f, -166.0f),
                                           Vec2(300.0f, 14.0f), engine::ImageShape::Box, kSky));
    holder.TimeBar->cornerRadius = 7.0f;
    // Buying says its price: "Buy for", the stars it costs, in gold.
    GameObject& buy = button(e, "BuyButton", shop, Vec2(0.0f, -250.0f), Vec2(280.0f, 84.0f),
                             call(h, &game::SongHolder::BuyCharacter), false);
    holder.buyBtn = engine::ObjectRef(buy);
    // Side by side, the three boxes only touch.
    uiText(e, "BuyButtonCaption", buy, Vec2(-62.0f, 2.0f), Vec2(120.0f, 60.0f), "Buy for", 26);
    holder.RequiredStar =
        uiText(e, "RequiredStarText", buy, Vec2(38.0f, 2.0f), Vec2(68.0f, 60.0f), "0", 32);
    holder.RequiredStar->color = kGold;
    uiText(e, "BuyButtonStars", buy, Vec2(104.0f, 2.0f), Vec2(64.0f, 60.0f), "stars", 20);
    holder.SelectBtn =
        engine::ObjectRef(button(e, "SelectButton", shop, Vec2(0.0f, -250.0f), Vec2(280.0f, 84.0f),
                                 call(h, &game::SongHolder::SelectCharacter)));
    caption(e, *holder.SelectBtn, "Select", 30);
    auto& selectWords = holder.SelectBtn->addComponent<SelectWords>();
    selectWords.button =
        engine::Ref<engine::Button>(*holder.SelectBtn->getComponent<engine::Button>());
    selectWords.words =
        engine::Ref<engine::Text>(holder.SelectBtn->getComponentInChildren<engine::Text>(true));
    holder.shopNotEnoughStars =
        notEnoughStars(e, "ShopNotEnoughStars", shop, Vec2(0.0f, -320.0f), Vec2(400.0f, 40.0f), 26);
    GameObject& charTutorial = panel(e, "CharacterTutorial", shop, false);
    charTutorial.addComponent<engine::Image>().color = kShade;
    holder.TutorialPanelChar = engine::ObjectRef(charTutorial);
    uiText(e, "CharacterTutorialText", charTutorial, Vec2(0.0f, 60.0f), Vec2(420.0f, 160.0f),
           "Step through the characters, buy one with stars, then select it.", 28);
    caption(e,
            button(e, "CharacterTutorialClose", charTutorial, Vec2(0.0f, -120.0f),
                   Vec2(200.0f, 72.0f), call(h, &game::SongHolder::CloseCharTutorial)),
            "Got it", 28);
    caption(e,
            button(e, "ShopHelpButton", shop, Vec2(212.0f, 426.0f), Vec2(92.0f, 56.0f),
                   setActive(charTutorial, true)),
            "Help", 22);
    toFront(charTutorial);  // over the help button made after it

    // Modes: distance is always open; the sci-fi button passes the fourth mode, 3.
    label(e, "ModeHeader", menu, Vec2(-70.0f, 106.0f), Vec2(370.0f, 30.0f), "Mode", kBody - 2)
        ->alignment = engine::TextAlignment::Left;
    GameObject& modes = uiChild(e, "ModeButtons", menu, Vec2(0.0f, 50.0f), Vec2(520.0f, 84.0f));
    auto& modeMarks = modes.addComponent<ChoiceMarks>();
    modeMarks.chosen = [] { return game::GameManager::gameMode; };
    const LockableChoice modeButtons[] = {
        {"DistanceModeButton", "Distance", 0, game::modeNumber(game::GameMode::Distance), nullptr,
         nullptr, nullptr},
        {"TimeTrialModeButton", "Time trial", 25, game::modeNumber(game::GameMode::TimeTrial),
         "TimeTrialLock", &game::SongHolder::UnlockTimeMode, &game::SongHolder::UnlockMode0},
        {"ImpossibleModeButton", "Impossible", 75, game::modeNumber(game::GameMode::Impossible),
         "ImpossibleLock", &game::SongHolder::UnlockImpossibleMode, &game::SongHolder::UnlockMode1},
        {"SciFiModeButton", "Sci-fi", 100, game::modeNumber(game::GameMode::SciFi), "SciFiLock",
         &game::SongHolder::UnlockScifiMode, &game::SongHolder::UnlockMode2},
    };
    lockableRow(e, holder, modes, modeButtons, -195.0f, 130.0f, Vec2(122.0f, 82.0f), 20, 19,
                &game::SongHolder::SelectMode, modeMarks);

    // Maps: the first is always open; the list scrolls sideways.
    label(e, "MapHeader", menu, Vec2(-70.0f, -12.0f), Vec2(370.0f, 30.0f), "Map", kBody - 2)
        ->alignment = engine::TextAlignment::Left;
    GameObject& maps = uiChild(e, "MapList", menu, Vec2(0.0f, -70.0f), Vec2(520.0f, 88.0f));
    // The map of the next run is the stored one (PLAY sets it up); a map button stores its own.
    auto& mapMarks = maps.addComponent<ChoiceMarks>();
    mapMarks.chosen = [h] {
        const game::SongHolder* s = h.get();
        return s ? s->chosenMap() : -1;
    };
    // The list's bar is a thin strip under the buttons, not a band behind them.
    GameObject& mapBar =
        uiChild(e, "MapListScrollbar", menu, Vec2(0.0f, -118.0f), Vec2(300.0f, 6.0f));
    holder.scrollRect = engine::Ref<engine::ScrollBar>(mapBar.addComponent<engine::ScrollBar>());
    const LockableChoice mapButtons[] = {
        {"Map0Button", "Neon Night", 0, 0, nullptr, nullptr, nullptr},
        {"CityMapButton", "City", 50, 1, "CityMapLock", &game::SongHolder::UnlockCityMap,
         &game::SongHolder::UnlockMap0},
        {"JungleMapButton", "Jungle", 100, 2, "JungleMapLock", &game::SongHolder::UnlockJungleMap,
         &game::SongHolder::UnlockMap1},
    };
    lockableRow(e, holder, maps, mapButtons, -172.0f, 172.0f, Vec2(162.0f, 82.0f), 22, 22,
                &game::SongHolder::MapSelection, mapMarks);

    // The four paged tutorials, three pages each, opened from the menu.
    holder.NewMenuTutTex = {
        "Drag left and right to steer. Land on the glowing centre for a PERFECT.",
        "Gold gems are stars. Power-ups carry you: jetpack, spring and car."};
    holder.MenuTutTextArr = {"Every track is laid from its song's tempo: listen and hop in time.",
                             "Thanks for playing! Rate us and share your best run with friends."};
    holder.ModeTutTextArr = {
        "Time trial: 10 seconds on the clock; every perfect landing adds one.",
        "Impossible and sci-fi: moving platforms and a speed that keeps rising."};
    holder.MapTutTextArr = {"The city: a skyline at noon. Unlock it once for 50 stars.",
                            "The jungle: trees and waterfalls. Unlock it once for 100 stars."};
    holder.ScrollVal = {0.5f, 1.0f};
    GameObject& menuTutorial = pagedPanel(
        e, "MenuTutorial", menu, {"Hop on the beat", "Steer and land", "Stars and power-ups"},
        "Touch to start: your character hops once on every beat of the song.", holder.MenuTutText,
        call(h, &game::SongHolder::ContinueMenututorial));
    holder.TutorialPanelMM = engine::ObjectRef(menuTutorial);
    GameObject& about =
        pagedPanel(e, "AboutUs", menu, {"Velmora", "Made to the music", "Thank you"},
                   "Velmora is a rhythm runner: the music sets the road.", holder.AboutUsText,
                   call(h, &game::SongHolder::ContinueAboutUstutorial));
    holder.TutorialPanelAboutUs = engine::ObjectRef(about);
    GameObject& modeTutorial =
        pagedPanel(e, "ModeTutorial", menu, {"Distance", "Time trial", "Impossible and sci-fi"},
                   "Distance: every platform you land on counts.", holder.ModeTutText,
                   call(h, &game::SongHolder::ContinueModetutorial));
    holder.TutorialPanelMode = engine::ObjectRef(modeTutorial);
    GameObject& mapParent = panel(e, "MapTutorialHolder", menu, false);
    holder.TutorialMapParent = engine::ObjectRef(mapParent);
    GameObject& mapTutorial =
        pagedPanel(e, "MapTutorial", mapParent, {"Neon Night", "City", "Jungle"},
                   "Neon Night is yours from the start: pick a world to run in.", holder.MapTutText,
                   call(h, &game::SongHolder::ContinueMaptutorial));
    mapTutorial.setActive(true);  // shown and hidden with its holder
    holder.TutorialPanelMap = engine::ObjectRef(mapTutorial);
    // The section help buttons sit at the right end of their section's heading.
    caption(e,
            chipButton(e, "ModeHelpButton", menu, Vec2(220.0f, 108.0f), Vec2(84.0f, 32.0f),
                       setActive(modeTutorial, true)),
            "? Help", 17);
    caption(e,
            chipButton(e, "MapHelpButton", menu, Vec2(220.0f, -12.0f), Vec2(84.0f, 30.0f),
                       setActive(mapParent, true)),
            "? Help", 17);

    // The promotion panel that follows the mode and map tutorials.
    GameObject& promo = panel(e, "PromoAd", menu, false);
    promo.addComponent<engine::Image>().color = kShade;
    holder.PromoAd = engine::ObjectRef(promo);
    GameObject& promoLink =
        button(e, "PromoLinkButton", promo, Vec2(0.0f, 0.0f), Vec2(400.0f, 300.0f), [h] {
            if (game::SongHolder* s = h.get())
                s->OpenPromotionalAd("https://velmora.example/promo");
        });
    caption(e, promoLink, "More rhythm games from the Velmora team - tap to see them", 30);
    caption(e,
            button(e, "PromoCloseButton", promo, Vec2(196.0f, 196.0f), Vec2(56.0f, 56.0f),
                   call(h, &game::SongHolder::ClosePromoAd)),
            "X", 28);

    // The settings, behind the gear of the top bar: sound and the mode tutorials (each a switch
    // with an on and an off picture), the calibration, the help and the about pages.
    GameObject& settings = panel(e, "SettingsPanel", menu, false);
    settings.addComponent<engine::Image>().color = kShade;
    GameObject& sheet =
        uiChild(e, "SettingsCard", settings, Vec2(0.0f, 0.0f), Vec2(440.0f, 800.0f));
    cardLook(sheet, kPanel, kPanelRadius);
    uiText(e, "SettingsTitle", sheet, Vec2(0.0f, 340.0f), Vec2(400.0f, 60.0f), "Settings",
           kHeadline - 4)
        ->color = kGold;
    const std::pair<const char*, std::string_view> switches[] = {
        {"SoundSwitch", game::StoredProgress::kSound},
        {"TutorialSwitch", game::StoredProgress::kTutorial}};
    float y = 260.0f;
    for (const auto& [name, key] : switches) {
        GameObject& sw = uiChild(e, name, sheet, Vec2(0.0f, y), kSettingRow);
        GameObject& on = uiChild(e, std::string(name) + "On", sw, Vec2(0.0f, 0.0f), kSettingRow);
        on.addComponent<engine::Image>().color = kOn;
        on.getComponent<engine::Image>()->cornerRadius = kChipRadius;
        GameObject& off =
            uiChild(e, std::string(name) + "Off", sw, Vec2(0.0f, 0.0f), kSettingRow, false);
        off.addComponent<engine::Image>().color = kOff;
        off.getComponent<engine::Image>()->cornerRadius = kChipRadius;
        // Over both pictures: what the switch is for (its colour says on or off).
        uiText(e, std::string(name) + "Label", sw, Vec2(0.0f, 0.0f), kSettingRow - Vec2(8.0f, 8.0f),
               std::string(key), kBody);
        auto& setting = sw.addComponent<game::Setting>();
        setting.settingName = std::string(key);
        setting.on = engine::ObjectRef(on);
        setting.off = engine::ObjectRef(off);
        sw.addComponent<engine::Button>().clicked.bind([s = engine::Ref<game::Setting>(setting)] {
            if (game::Setting* st = s.get()) st->ChangeSetting();
        });
        y -= 72.0f;
    }
    GameObject& calibrate = buildCalibrationScreen(e, menu);
    const std::pair<const char*, GameObject*> opens[] = {
        {"CalibrateButton", &calibrate}, {"HelpButton", &menuTutorial}, {"AboutButton", &about}};
    const char* const openWords[] = {"Calibrate", "Help", "About"};
    for (std::size_t i = 0; i < std::size(opens); ++i) {
        caption(e,
                chipButton(e, opens[i].first, sheet, Vec2(0.0f, y), kSettingRow,
                           setActive(*opens[i].second, true)),
                openWords[i], kBody);
        y -= 72.0f;
    }
    // The accessibility settings, a panel of their own over everything the menu built after it.
    GameObject& access = buildAccessibilityPanel(e, menu);
    caption(e,
            chipButton(e, "AccessibilityButton", sheet, Vec2(0.0f, y), kSettingRow,
                       [a = engine::ObjectRef(access)] {
                           if (GameObject* o = a.get()) {
                               toFront(*o);
                               o->setActive(true);
                           }
                       }),
            "Accessibility", kBody);
    y -= 72.0f;
    // The room between the last row and the close button is kept for more switches.
    caption(e,
            button(e, "SettingsCloseButton", sheet, Vec2(0.0f, -330.0f), Vec2(220.0f, 72.0f),
                   setActive(settings, false)),
            "Done", kTitle - 4);
    GameObject& gearButton = chipButton(e, "SettingsButton", menu, Vec2(-222.0f, kTopBarY),
                                        Vec2(72.0f, 48.0f), setActive(settings, true));
    uiShape(e, "SettingsGear", gearButton, Vec2(0.0f), Vec2(34.0f), engine::ImageShape::Gear,
            kText);

    // The services and the way out, grouped on one card at the bottom, smaller than the rest:
    // two rows of four; in a test build only, the two banner test buttons beside the shop.
    GameObject& services =
        uiChild(e, "ServiceButtons", menu, Vec2(0.0f, -380.0f), Vec2(532.0f, 100.0f));
    cardLook(services, kCard, kCardRadius);
    struct ServiceButton {
        const char* name;
        const char* caption;
        int place;  // 0 to 6 in the two rows of four, 7 and 8 the test row
        void (game::SongHolder::*op)();
    };
    const ServiceButton serviceButtons[] = {
        {"RateUsButton", "Rate us", 0, &game::SongHolder::RateUs},
        {"MoreGamesButton", "More games", 1, &game::SongHolder::MoreGames},
        {"ShareButton", "Share", 2, &game::SongHolder::ShareGame},
        {"WatchVideoButton", "Free stars", 3, &game::SongHolder::WatchVideoStar},
        {"LeaderboardButton", "Leaderboard", 4, &game::SongHolder::ShowLeaderboarad},
        {"SignInButton", "Sign in", 5, &game::SongHolder::CallLeaderBoardSignin},
        {"ExitButton", "Exit", 6, &game::SongHolder::Exit},
        {"HideBannerTestButton", "Hide banner (test)", 7, &game::SongHolder::HideBannerTest},
        {"ShowBannerTestButton", "Show banner (test)", 8, &game::SongHolder::ShowBannerTest},
    };
    const Vec2 serviceSize{124.0f, 38.0f};
    for (const ServiceButton& s : serviceButtons) {
        const bool test = s.place >= 7;
        if (test && !gm.isTestApp) continue;
        const Vec2 at = test ? Vec2(s.place == 7 ? -190.0f : 190.0f, -152.0f)  // beside the shop
                             : Vec2(-195.0f + 130.0f * static_cast<float>(s.place % 4),
                                    s.place < 4 ? 22.0f : -22.0f);
        GameObject& b = test ? button(e, s.name, menu, at, Vec2(150.0f, 26.0f), call(h, s.op))
                             : chipButton(e, s.name, services, at, serviceSize, call(h, s.op));
        if (test) b.addComponent<engine::Image>().color = kTestButton;
        caption(e, b, s.caption, test ? kSmall : kLabel);
        if (b.name() == "SignInButton")  // "Sign out" while signed in
            b.addComponent<game::SignInLabel>().label =
                engine::Ref<engine::Text>(b.getComponentInChildren<engine::Text>(true));
    }
    // The last place of the second row opens the daily-reward calendar, which opens by itself
    // only on a day a reward is due.
    caption(e,
            chipButton(e, "DailyRewardsButton", services, Vec2(195.0f, -22.0f), serviceSize,
                       [] { game::DailyRewardsInterface::OpenCalendar(); }),
            "Daily rewards", kLabel);
    // The panels go over every control of the menu, which were made after some of them.
    for (GameObject* p :
         {&shop, &settings, &menuTutorial, &about, &modeTutorial, &mapParent, &promo, &calibrate})
        toFront(*p);
    return holder;
}

}  // namespace scenes
