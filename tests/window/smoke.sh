#!/usr/bin/env bash
# The window's smoke test: the desktop game under a virtual display with software OpenGL, driven
# by scripts to the menu, a run in progress (the bot steering) and the game-over panel, with a
# screenshot of each. Every screenshot must be a real picture (many colours, not one flat fill)
# and show what that screen is known by: the menu's coral PLAY, drawn star and golden title, the
# run's white HUD counter over the lit track, the game-over panel's result texts and its buttons,
# the shop's stage with the character model, and the simulated full-screen ad and share sheet
# drawn over the game.
#
#   tests/window/smoke.sh VELMORA_BINARY OUTPUT_DIR
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
velmora="$1"
out="$2"
mkdir -p "$out"

export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1
# Mesa and libdbus keep small allocations to the end of the process.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"

fail() {
    echo "window smoke: $*" >&2
    exit 1
}

# xrun SECONDS PROGRAM ARGS...: the program under a virtual display, with the program's own exit
# status. xvfb-run can add one of its own (5, when it fails to clean up its temporary folder on a
# busy machine) to a run that went well.
xrun() {
    local seconds="$1" status_file
    shift
    status_file="$(mktemp "$out/.status.XXXXXX")"
    XRUN_STATUS="$status_file" timeout "$seconds" xvfb-run -a -s "-screen 0 540x960x24" \
        sh -c '"$0" "$@"; echo $? >"$XRUN_STATUS"' "$@" || true
    local status
    status="$(cat "$status_file" 2>/dev/null)"
    rm -f "$status_file"
    return "${status:-124}"
}
for tool in xvfb-run xauth convert identify; do
    command -v "$tool" >/dev/null || fail "$tool is missing: run scripts/setup (xvfb, xauth, imagemagick)"
done

shoot() {  # name [shot [options]]: runs tests/window/NAME.vms on a fresh data folder
    local name="$1" shot="${2:-$1}"
    shift $(($# < 2 ? $# : 2))
    rm -rf "$out/$shot-data"
    xrun 300 "$velmora" --data-dir "$out/$shot-data" --script "$here/$name.vms" "$@" \
        --screenshot-after 3600 "$out/$shot.png" >"$out/$shot.log" 2>&1 ||
        fail "the window did not run through $name.vms (see $out/$shot.log)"
    [ -s "$out/$shot.png" ] || fail "no screenshot $out/$shot.png"
    local size
    size=$(identify -format "%wx%h" "$out/$shot.png")
    [ "$size" = "540x960" ] || fail "$shot.png is $size, not 540x960"
}

colours() {  # file [crop]: the number of distinct colours
    convert "$1" ${2:+-crop "$2" +repage} -format "%k" info:
}

# The share of pixels within 8% of a colour, in thousandths: file colour [crop]
share() {
    convert "$1" ${3:+-crop "$3" +repage} -alpha off -fuzz 8% -fill black +opaque "$2" \
        -fill white -opaque "$2" -format "%[fx:int(mean*1000)]" info:
}

expect_picture() {  # file
    local n
    n=$(colours "$1")
    [ "$n" -ge 200 ] || fail "$(basename "$1") has only $n colours: blank or flat"
}

expect_share() {  # what file colour min-thousandths [crop]
    local s
    s=$(share "$2" "$3" "${5:-}")
    [ "$s" -ge "$4" ] || fail "$1: $(basename "$2") has $s/1000 of $3 ${5:+in $5}, wanted $4"
    echo "window smoke: $1: $s/1000"
}

for name in menu run gameover; do shoot "$name"; expect_picture "$out/$name.png"; done
# Unpaced, the window keeps a frame in flight while it steps the game and prepares the next: the
# same run plays through to the same picture.
shoot run run-uncapped --uncapped
expect_picture "$out/run-uncapped.png"
shoot ad
shoot share
shoot shop

coral="rgb(247,107,74)"    # the buttons
gold="rgb(255,214,51)"     # the menu's title
white="rgb(255,255,255)"   # the result texts

# The menu's one coral button is PLAY, big at the bottom; the rest are violet cards and chips.
expect_share "the menu's PLAY" "$out/menu.png" "$coral" 600 "300x80+120+704"
# The balance's star in the top bar is drawn, not a box: gold fills part of its square only.
star=$(share "$out/menu.png" "$gold" "26x26+443+21")
[ "$star" -ge 150 ] && [ "$star" -le 750 ] ||
    fail "the balance's star: menu.png has $star/1000 gold in 26x26+443+21, wanted a star's 150-750"
echo "window smoke: the balance's star: $star/1000"
# The shop's stage is the menu's character camera drawn as a second view: a lit, turning model
# of many shades, not a flat swatch (which has a few dozen colours with its card's edges).
stage=$(colours "$out/shop.png" "300x300+120+270")
[ "$stage" -ge 300 ] || fail "the shop's stage: shop.png has $stage colours in 300x300+120+270, wanted a model's 300"
echo "window smoke: the shop's stage: $stage colours"
expect_share "the menu's title" "$out/menu.png" "$gold" 5 "540x140+0+0"
# The counter's digits alone, in the counter's own box at the top centre (the song bar, the star
# balance and the tops of the spectrum bars lie outside it). Each landing pops the counter, which
# flashes gold for a quarter of a second before it settles back to white, and the screenshot may
# fall in either, so what is counted is bright light (three quarters of full brightness and more)
# over the dark sky.
for run in run run-uncapped; do
    bright=$(convert "$out/$run.png" -crop 200x95+170+12 +repage -colorspace Gray -threshold 75% \
        -format "%[fx:int(mean*1000)]" info:)
    [ "$bright" -ge 15 ] ||
        fail "the HUD's counter: $run.png has $bright/1000 bright in 200x95+170+12, wanted 15"
    echo "window smoke: the HUD's counter ($run): $bright/1000"
    # The lit track fills the lower part with light and shade, not one flat colour.
    spread=$(convert "$out/$run.png" -crop 540x600+0+300 +repage -colorspace Gray \
        -format "%[fx:int(standard_deviation*1000)]" info:)
    [ "$spread" -ge 30 ] && [ "$(colours "$out/$run.png" "540x600+0+300")" -ge 100 ] ||
        fail "$run.png shows no track below its HUD (spread $spread/1000)"
done
expect_share "the game-over buttons" "$out/gameover.png" "$coral" 20 "540x300+0+560"
expect_share "the game-over result texts" "$out/gameover.png" "$white" 20 "540x400+0+140"
# The simulated interstitial after the declined revive: its card and its green frame.
expect_share "the full-screen ad's card" "$out/ad.png" "rgb(36,41,56)" 200
expect_share "the full-screen ad's frame" "$out/ad.png" "rgb(64,204,140)" 3
# The share sheet over the menu, with the text of the share on it.
expect_share "the share sheet" "$out/share.png" "rgb(247,247,250)" 400 "540x400+0+560"
[ "$(colours "$out/share.png" "540x120+0+640")" -ge 30 ] || fail "the share sheet shows no text"
[ "$(share "$out/run.png" "$coral")" -lt 5 ] || fail "run.png still shows the menu's buttons"
# The larger-text setting, stored as the accessibility panel leaves it: the same menu draws the
# records' captions larger (the title, with no room to grow, stays), so more of their band is
# bright text.
rm -rf "$out/large-data"
echo quit | "$velmora" --headless --data-dir "$out/large-data" --script - >"$out/large-seed.log" 2>&1 ||
    fail "no store for the larger-text menu (see $out/large-seed.log)"
python3 - "$out/large-data/progress.db" <<'PY' || fail "the larger-text setting could not be stored"
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("INSERT INTO entries (key, type, value) VALUES ('largeText', 'int', 1)")
db.commit()
PY
xrun 300 "$velmora" --data-dir "$out/large-data" --script "$here/menu.vms" \
    --screenshot-after 3600 "$out/large-text.png" >"$out/large-text.log" 2>&1 ||
    fail "the window did not run through menu.vms with larger text (see $out/large-text.log)"
bright_in() {  # file crop: thousandths of bright pixels
    convert "$1" -crop "$2" +repage -colorspace Gray -threshold 75% -format "%[fx:int(mean*1000)]" info:
}
usual_text=$(bright_in "$out/menu.png" 540x26+0+285)
large_text=$(bright_in "$out/large-text.png" 540x26+0+285)
[ "$large_text" -ge $((usual_text * 125 / 100)) ] ||
    fail "larger text: the records' captions are $large_text/1000 bright, usually $usual_text/1000"
echo "window smoke: larger text: the records' captions $usual_text/1000 -> $large_text/1000"
# Missing parts: an OpenGL older than 3.3 is named and refused; without a sound device the game
# plays on silently and says so once.
set +e
MESA_GL_VERSION_OVERRIDE=3.0 xrun 120 "$velmora" --data-dir "$out/oldgl-data" --quit-after 1 >"$out/oldgl.log" 2>&1
status=$?
set -e
[ "$status" -ne 0 ] || fail "an OpenGL 3.0 context was accepted"
grep -q "needs OpenGL 3.3 (core profile), but found 3.0" "$out/oldgl.log" ||
    fail "no clear message for OpenGL 3.0 (see $out/oldgl.log)"
SDL_AUDIODRIVER=no-such-driver xrun 300 "$velmora" --data-dir "$out/silent-data" --script "$here/menu.vms" \
    --screenshot-after 3600 "$out/silent.png" >"$out/silent.log" 2>&1 ||
    fail "the game did not run without a sound device (see $out/silent.log)"
[ "$(grep -c "No audio device" "$out/silent.log")" -eq 1 ] ||
    fail "the missing sound device is not reported exactly once (see $out/silent.log)"
expect_picture "$out/silent.png"
# The window's --test-build: only a test build has the banner test controls to press.
xrun 300 "$velmora" --test-build \
    --data-dir "$out/testbuild-data" --script "$here/testbuild.vms" >"$out/testbuild.log" 2>&1 ||
    fail "a test build's window has no banner test controls (see $out/testbuild.log)"
set +e
xrun 300 "$velmora" \
    --data-dir "$out/playerbuild-data" --script "$here/testbuild.vms" >"$out/playerbuild.log" 2>&1
status=$?
set -e
[ "$status" -eq 1 ] && grep -q "HideBannerTestButton" "$out/playerbuild.log" ||
    fail "a player's window offers the banner test controls (see $out/playerbuild.log)"
# A frame (its step and its drawing) allocates nothing once warm, and the renderer frees every
# GL object it made (the program is built by tests/CMakeLists.txt).
# libLLVM (llvmpipe) frees its own allocations through our counting operator delete: no
# mismatch report for that.
if [ -n "${VELMORA_ALLOC_CHECK:-}" ]; then
    ASAN_OPTIONS="$ASAN_OPTIONS:alloc_dealloc_mismatch=0" xrun 600 "$VELMORA_ALLOC_CHECK" \
        >"$out/alloc.log" 2>&1 ||
        fail "a frame allocated in steady play or the renderer left GL objects (see $out/alloc.log)"
    tail -2 "$out/alloc.log" | sed 's/^/window smoke: /'
fi
echo "window smoke: menu, run and game over look right; old OpenGL and no sound handled ($out)"
