#!/usr/bin/env bash
# Frames the window draws per second during a run with the bot steering, under Xvfb at 540x960
# with Mesa's llvmpipe: the game's own pacing off (--uncapped), so this is what the renderer can
# do. Prints every second's count and the median of the seconds of the run itself.
#
#   bench/window_fps.sh [VELMORA_BINARY]     (default: build/release/velmora)
set -euo pipefail
cd "$(dirname "$0")/.."
velmora="${1:-build/release/velmora}"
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
start=$(date +%s.%N)
xvfb-run -a -s "-screen 0 540x960x24" "$velmora" --data-dir "$work/data" --uncapped \
    --script "$work/run.vms" --fps-report "$work/fps" >"$work/out" 2>"$work/log"
# The run starts after the loading screen and the menu; its seconds are the ones after that.
echo "frames per second, each second: $(cut -d' ' -f1 "$work/fps" | tr '\n' ' ')"
python3 - "$work/fps" <<'PY'
import statistics, sys
rows = [[float(v) for v in line.split()] for line in open(sys.argv[1]) if line.strip()]
run = rows[7:-1] if len(rows) > 9 else rows
fps = [r[0] for r in run]
print(f"median frames per second during the run: {statistics.median(fps):.1f} "
      f"(over {len(run)} s; min {min(fps):.1f}, max {max(fps):.1f})")
print(f"median of a frame: step {statistics.median(r[1] for r in run):.2f} ms, "
      f"drawing and swap {statistics.median(r[2] for r in run):.2f} ms")
PY
