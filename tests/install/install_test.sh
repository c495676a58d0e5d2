#!/usr/bin/env bash
# Installed like a desktop game: `cmake --install` into a fresh temporary prefix puts the
# program, its songs, the desktop entry and the icon in their places, and the installed program
# plays the headless demo on the songs of its own prefix, not the build folder's.
#
#   tests/install/install_test.sh BUILD_DIR
set -euo pipefail
build="$1"
prefix="$(mktemp -d "${TMPDIR:-/tmp}/velmora-install.XXXXXX")"
trap 'rm -rf "$prefix"' EXIT
fail() {
    echo "install test: $*" >&2
    exit 1
}
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"

cmake --install "$build" --prefix "$prefix" >"$prefix/install.log" ||
    fail "cmake --install failed: $(cat "$prefix/install.log")"
for f in bin/velmora share/applications/velmora.desktop \
         share/icons/hicolor/256x256/apps/velmora.png \
         share/velmora/Songs/neon_steps.json share/velmora/Songs/neon_steps.ogg \
         share/velmora/Songs/amber_drift.ogg share/velmora/Songs/skyline_rush.ogg; do
    [ -s "$prefix/$f" ] || fail "$f is not installed (or empty) in $prefix"
done
[ -x "$prefix/bin/velmora" ] || fail "bin/velmora is not executable"
python3 - "$prefix/share/icons/hicolor/256x256/apps/velmora.png" <<'PY' || fail "the icon is not a 256x256 PNG"
import struct, sys
head = open(sys.argv[1], "rb").read(24)
sys.exit(0 if head[:8] == b"\x89PNG\r\n\x1a\n" and struct.unpack(">II", head[16:24]) == (256, 256) else 1)
PY
grep -qx 'Exec=velmora' "$prefix/share/applications/velmora.desktop" ||
    fail "the desktop entry does not start velmora"
grep -qx 'Icon=velmora' "$prefix/share/applications/velmora.desktop" ||
    fail "the desktop entry does not name the icon"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$prefix/share/applications/velmora.desktop" ||
        fail "the desktop entry is not valid"
fi

# The demo from the prefix, started from elsewhere: the bundled song, played to the end.
cd "$prefix"
line="$("$prefix/bin/velmora" --headless --demo --frames 600 2>"$prefix/demo.log")" ||
    fail "the installed demo failed: $(cat "$prefix/demo.log")"
echo "installed demo: $line"
case "$line" in
    *'"song":"Neon Steps"'*'"errors":0}') ;;
    *) fail "the installed demo did not play Neon Steps without errors: $line" ;;
esac

# Where it read the songs from: the message of a song it cannot find names the folder.
"$prefix/bin/velmora" --headless --demo --frames 10 --song "No Such Song" >/dev/null \
    2>"$prefix/missing.log" || true
grep -qF "in $prefix/share/velmora/Songs;" "$prefix/missing.log" ||
    fail "the installed program does not read its own songs: $(cat "$prefix/missing.log")"

# A record only the prefix has: found, so the prefix is what it reads, not the build's assets.
sed 's/"Neon Steps"/"Installed Steps"/' "$prefix/share/velmora/Songs/neon_steps.json" \
    >"$prefix/share/velmora/Songs/zz_installed.json"
line="$("$prefix/bin/velmora" --headless --demo --frames 60 --song "Installed Steps" \
    2>"$prefix/own.log")" || fail "the installed demo failed: $(cat "$prefix/own.log")"
case "$line" in
    *'"song":"Installed Steps"'*) ;;
    *) fail "a song record of the prefix was not played: $line ($(cat "$prefix/own.log"))" ;;
esac
echo "install test: the program, its songs, the desktop entry and the icon installed; the" \
    "installed demo played from $prefix/share/velmora"
