#!/usr/bin/env bash
# Frames the window draws per second during a run with the bot steering, under Xvfb with Mesa's
# llvmpipe: the game's own pacing off (--uncapped), so this is what the renderer can do. Beside it
# the empty frame (--empty-frame: clear and swap only, the same window and context), measured
# before and after the run so that both see the same load; the ratio of the two is the renderer's
# own share. Prints every second's count, the medians and the ratio.
#
#   bench/window_fps.sh [VELMORA_BINARY] [WIDTHxHEIGHT]   (defaults: build/release/velmora 540x960)
set -euo pipefail
cd "$(dirname "$0")/.."
velmora="${1:-build/release/velmora}"
size="${2:-540x960}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

cat >"$work/run.vms" <<'SCRIPT'
wait scene 1 timeout 30
advance 10 frames
click ButtonCloseWindow
advance 30 frames
click PlaySongButton
advance 10 frames
click FirstRunTutorialClose   # a fresh install's first run opens on the tutorial's card
click ModeCardClose0         # the mode's card lies where the bot touches
dump started
bot on
advance 6000 frames
SCRIPT

export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1
window() {
    xvfb-run -a -s "-screen 0 ${size}x24" "$velmora" --size "$size" "$@"
}
window --data-dir "$work/data" --empty-frame --quit-after 8 --fps-report "$work/empty1" \
    >/dev/null 2>"$work/log"
window --data-dir "$work/data" --uncapped --script "$work/run.vms" --fps-report "$work/fps" \
    >"$work/out" 2>>"$work/log"
window --data-dir "$work/data" --empty-frame --quit-after 8 --fps-report "$work/empty2" \
    >/dev/null 2>>"$work/log"
echo "window ${size}, load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "frames per second, each second: $(cut -d' ' -f1 "$work/fps" | tr '\n' ' ')"
echo "empty frame, each second: $(cut -d' ' -f1 "$work/empty1" "$work/empty2" | tr '\n' ' ')"
python3 - "$work/fps" "$work/empty1" "$work/empty2" <<'PY'
import statistics, sys
def rows(name):
    return [[float(v) for v in line.split()] for line in open(name) if line.strip()]
all_rows = rows(sys.argv[1])
# The run starts after the loading screen and the menu; its seconds are the ones after that.
run = all_rows[7:-1] if len(all_rows) > 9 else all_rows
fps = [r[0] for r in run]
# The first second of each empty run includes the window's opening.
empty = [r[0] for r in rows(sys.argv[2])[1:] + rows(sys.argv[3])[1:]]
print(f"median frames per second during the run: {statistics.median(fps):.1f} "
      f"(over {len(run)} s; min {min(fps):.1f}, max {max(fps):.1f})")
print(f"median of a frame: step {statistics.median(r[1] for r in run):.2f} ms, "
      f"drawing and swap {statistics.median(r[2] for r in run):.2f} ms")
print(f"median frames per second of the empty frame: {statistics.median(empty):.1f} "
      f"(over {len(empty)} s; min {min(empty):.1f}, max {max(empty):.1f})")
print(f"the run against the empty frame: {statistics.median(fps) / statistics.median(empty):.2f}")
PY
