/*
 * Lays out the song picker under the menu and connects it both ways. Buttons call methods of the
 * picker, and the picker gets references to the texts, buttons and progress bar built here, so it
 * can change them later. The tempo, length and import texts are created empty, and their words are
 * not set here. Two small tables drive the repeated buttons, with pointers to members naming the
 * method to call and the fields to fill.
 */
#include "scenes/SongPickerObjects.h"

#include <algorithm>
#include <string>

#include "audio/SongLibrary.h"
#include "menu/SongHolder.h"
#include "menu/SongPicker.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Ui.h"
#include "scenes/UiLook.h"
#include "scenes/UiParts.h"

namespace scenes {

using engine::GameObject;
using engine::Vec2;
using engine::Vec4;
using namespace look;

namespace {

constexpr Vec4 kDetail = kCaption;
constexpr float kNameY = 290.0f;    // the song's name, built by the menu
constexpr float kStarsY = 248.0f;   // and its stars
constexpr float kTapY = 215.0f;     // between the stars and the records
constexpr float kImportY = 324.0f;  // between the title and the song's name

}  // namespace

void buildSongPicker(engine::Engine& e, GameObject& menu, game::SongHolder& holder) {
    GameObject& root = e.createObject("SongPicker", &menu.transform());
    root.addComponent<engine::UiRect>().stretch();
    auto& picker = root.addComponent<game::SongPicker>();
    picker.holder = engine::Ref<game::SongHolder>(holder);
    picker.useLibrary();

    // The click handlers hold this reference and look the picker up on each press, so a press that
    // finds no picker does nothing.
    const engine::Ref<game::SongPicker> p(picker);
    struct Arrow {
        const char* name;
        engine::ImageShape glyph;
        float x;
        void (game::SongPicker::*op)();
    };
    // At x = -236 and 236 with a width of 52, the arrows' inner edges are at -210 and 210, which
    // leaves 420 units between them for the song's name.
    for (const Arrow& a : {Arrow{"SongPreviousButton", engine::ImageShape::ArrowLeft, -236.0f,
                                 &game::SongPicker::PreviousSong},
                           Arrow{"SongNextButton", engine::ImageShape::ArrowRight, 236.0f,
                                 &game::SongPicker::NextSong}}) {
        GameObject& b = uiChild(e, a.name, root, Vec2(a.x, kNameY), Vec2(52.0f, 52.0f));
        cardLook(b, kViolet, kChipRadius).shadow = false;
        // The method pointer is copied into the handler, because the table entry it comes from is
        // gone once the loop ends, long before a click.
        b.addComponent<engine::Button>().clicked.bind([p, op = a.op] {
            if (game::SongPicker* s = p.get()) (s->*op)();
        });
        uiShape(e, std::string(a.name) + "Glyph", b, Vec2(0.0f, 0.0f), Vec2(28.0f, 28.0f), a.glyph,
                kText);
    }
    picker.tempoText =
        uiText(e, "SongTempoText", root, Vec2(-150.0f, kStarsY), Vec2(110.0f, 30.0f), "", 20);
    picker.tempoText->color = kDetail;
    picker.lengthText =
        uiText(e, "SongLengthText", root, Vec2(150.0f, kStarsY), Vec2(170.0f, 30.0f), "", 20);
    picker.lengthText->color = kDetail;

    // Either side of the tempo: halve and double, for a song whose octave was in doubt.
    struct Action {
        const char* name;
        const char* words;
        Vec2 at;
        Vec2 size;
        void (game::SongPicker::*op)();
        // These two name the picker's fields that the loop fills for this button. A null `label`
        // means that the picker gets no reference to the words, so they stay as written in the
        // table.
        engine::ObjectRef game::SongPicker::*object;
        engine::Ref<engine::Text> game::SongPicker::*label;
    };
    // The stars' row is tight: halve spans -256 to -216, the tempo text -205 to -95 and double -94
    // to -60. Widening the tempo text or moving double to the left makes them overlap.
    const Action actions[] = {
        {"SongHalveButton", "/2", Vec2(-236.0f, kStarsY), Vec2(40.0f, 30.0f),
         &game::SongPicker::HalveTempo, &game::SongPicker::halveButton, nullptr},
        {"SongDoubleButton", "x2", Vec2(-77.0f, kStarsY), Vec2(34.0f, 30.0f),
         &game::SongPicker::DoubleTempo, &game::SongPicker::doubleButton, nullptr},
        // Beside the balance: tapping a tempo along, for a song with no steady beat.
        {"SongTapButton", "Tap tempo", Vec2(-194.0f, kTapY), Vec2(140.0f, 32.0f),
         &game::SongPicker::TapTempo, &game::SongPicker::tapButton, &game::SongPicker::tapText},
        {"SongUseTapButton", "Use", Vec2(194.0f, kTapY), Vec2(140.0f, 32.0f),
         &game::SongPicker::UseTappedTempo, &game::SongPicker::useTapButton,
         &game::SongPicker::useTapText},
    };
    // Over the song's name, while songs are analysed off the game thread: a thin bar that fills
    // with the files done, and a line saying so.
    GameObject& bar = uiChild(e, "MusicImportBar", root, Vec2(0.0f, kImportY), Vec2(300.0f, 22.0f));
    picker.importBar = engine::ObjectRef(bar);
    // The track and the fill share the same position and size, so the fill covers the faint track
    // exactly as it grows.
    uiChild(e, "MusicImportTrack", bar, Vec2(0.0f, -9.0f), Vec2(300.0f, 4.0f))
        .addComponent<engine::Image>()
        .color = Vec4(1.0f, 1.0f, 1.0f, 0.15f);
    engine::Image& fill = uiChild(e, "MusicImportFill", bar, Vec2(0.0f, -9.0f), Vec2(300.0f, 4.0f))
                              .addComponent<engine::Image>();
    fill.color = kSky;
    fill.setFillAmount(0.0f);
    picker.importFill = engine::Ref<engine::Image>(fill);
    picker.importText =
        uiText(e, "MusicImportText", bar, Vec2(0.0f, 3.0f), Vec2(300.0f, 16.0f), "", 14);
    picker.importText->color = kDetail;
    // Hiding the parent hides the track, the fill and the line of text together, so the picker
    // needs only this one object to show or hide the import.
    bar.setActive(false);

    for (const Action& a : actions) {
        GameObject& b = uiChild(e, a.name, root, a.at, a.size, false);
        cardLook(b, kViolet, kChipRadius).shadow = false;
        b.addComponent<engine::Button>().clicked.bind([p, op = a.op] {
            if (game::SongPicker* s = p.get()) (s->*op)();
        });
        auto words =
            uiText(e, std::string(a.name) + "Label", b, Vec2(0.0f, 0.0f), a.size, a.words, 18);
        // Member access binds tighter than `.*`, so this assigns to picker.*(a.object), the field
        // that the table entry names.
        picker.*a.object = engine::ObjectRef(b);
        if (a.label) picker.*a.label = words;
    }
}

}  // namespace scenes
