#!/usr/bin/env python3
"""The window played as a person plays it: X events at screen positions, nothing by name.

Under a virtual display the real game window is driven through the X test extension (xdotool):
the mouse goes down, moves and comes up at pixels, as a finger would. The window runs an
observer script at the same time that only steps frames and dumps the state (no clicks, no
presses, no bot): the dumps say what the game is doing and where each control lies on the
screen, and every press is aimed at the rectangle the window itself reports.

The walk: a fresh install, PLAY, the first-run tutorial (slowed time, the "Tap to start"
prompt), a fall, a revive by video (the ad's X pressed), "Play" pressed and the run going on, a
game over, the shop (buy and select a character), the next run with that character riding, and
back to the menu. Then the keyboard alone on a fresh install: Esc closes the daily-reward
calendar, the gold focus ring stands on PLAY and Space presses it, Esc closes the run's cards,
Space gives the first touch and the arrow keys steer the first-run tutorial's platforms. Each
step leaves a screenshot in the output folder, checked as a real picture and by what that step
is known by.

    tests/window/real_input.py VELMORA_BINARY OUTPUT_DIR

Exit status 0 when every step held, 1 with one line per fault when a finger failed, 77 when a
tool is missing (ctest reports it as skipped, never as passed).
"""

import json
import math
import os
import shutil
import signal
import sqlite3
import subprocess
import sys
import time

SCREEN_W, SCREEN_H = 540, 960
SKIP = 77
REST_SECONDS = 0.7  # how long a control stays put before a person presses it

# Panels that can come up over what the walk is doing; a person closes them with these.
INTERRUPTIONS = [
    "ButtonCloseReward",
    "CloseRewardedPanel",
    "RateLaterButton",
    "PromoCloseButton",
    "CharacterTutorialClose",
    "FirstRunTutorialClose",
    "ModeCardClose0",
    "ModeCardClose1",
    "ModeCardClose2",
    "ModeCardClose3",
]

# The steering: the camera sits 6.5 above and 15 behind a point 8 ahead of the player, looking
# at it with a 60 degree vertical field of view; the steering plane lies 2.5 below the track.
# A drag moves the character by the sideways distance its ground point moves.
CAMERA_HEIGHT = 6.5 + 2.5
CAMERA_PITCH_TAN = 6.5 / 15.0
HALF_FOV_TAN = 0.5773503  # tan(30 degrees)

# The track's first platforms lie on its middle line; the first-run tutorial lays the next three
# at fixed sideways positions, the landings a person is shown how to make. Later ones are laid
# at random.
TUTORIAL_X = {4: 2.5, 5: -2.5, 6: 0.0}


def platform_x(index, tutorial):
    """Where platform index (0 the start platform) lies sideways, when that is known."""
    if index < 4:
        return 0.0
    return TUTORIAL_X.get(index) if tutorial else None


class Fault(Exception):
    """A step a person could not get through; the walk stops there."""


def ground_units_per_pixel(screen_y):
    """Sideways world units per screen pixel at a game height screen_y, on the steering plane."""
    pitch = math.atan(CAMERA_PITCH_TAN)
    ny = 2.0 * screen_y / SCREEN_H - 1.0
    dy = ny * HALF_FOV_TAN
    down = math.sin(pitch) - dy * math.cos(pitch)
    distance = CAMERA_HEIGHT / down
    half_width = distance * HALF_FOV_TAN * (SCREEN_W / SCREEN_H)
    return half_width / (SCREEN_W / 2.0)


def seed_store(velmora, data_dir, ints):
    """A store made by the game itself (started and quit before its first frame, so it holds
    nothing), then given these keys: still a fresh install otherwise."""
    r = subprocess.run([velmora, "--headless", "--data-dir", data_dir, "--script", "-"],
                       input="quit\n", capture_output=True, text=True, timeout=120)
    if r.returncode != 0:
        raise Fault("the game could not make a store in %s: %s" % (data_dir, r.stderr.strip()))
    db = sqlite3.connect(os.path.join(data_dir, "progress.db"))
    for key, value in ints.items():
        db.execute("INSERT INTO entries (key, type, value) VALUES (?, 'int', ?)", (key, value))
    db.commit()
    db.close()


def observer_script(path, ticks):
    """The window's script: it only watches, a dump every few frames."""
    with open(path, "w") as f:
        f.write("# Observes only: steps frames and dumps the state; all input is the X server's.\n")
        f.write("advance 60 frames\ndump loading\n")
        f.write("wait scene 1 timeout 600\n")
        for _ in range(ticks):
            f.write("advance 8 frames\ndump watch\n")


class Walk:
    def __init__(self, velmora, out):
        self.velmora = velmora
        self.out = out
        self.data = os.path.join(out, "data")
        self.proc = None
        self.launches = 0
        self.dumps = None
        self.buffer = ""
        self.last = None
        self.window = None  # x, y, width, height of the game's window on the X screen
        self.faults = []
        self.steps = []
        self.shot_count = 0
        self.held = False

    # ------------------------------------------------------------------ the window and its dumps

    def launch(self, fresh=True):
        """Starts the window: on a fresh install, or again on the progress the last one left."""
        if fresh:
            shutil.rmtree(self.data, ignore_errors=True)
            os.makedirs(self.data)
            # Enough stars for a character (25) and a revive by stars, and nothing else: the
            # first run is still a first run.
            seed_store(self.velmora, self.data, {"Stars": 120})
        self.launches += 1
        script = os.path.join(self.out, "observer.vms")
        observer_script(script, 40000)
        env = dict(os.environ, SDL_VIDEODRIVER="x11", SDL_AUDIODRIVER="dummy",
                   LIBGL_ALWAYS_SOFTWARE="1")
        self.dump_path = os.path.join(self.out, "dumps-%d.jsonl" % self.launches)
        self.log_path = os.path.join(self.out, "window-%d.log" % self.launches)
        self.dumps_out = open(self.dump_path, "w")
        self.log_out = open(self.log_path, "w")
        self.buffer = ""
        self.last = None
        self.proc = subprocess.Popen(
            [self.velmora, "--data-dir", self.data, "--script", script],
            stdout=self.dumps_out, stderr=self.log_out, env=env)
        self.dumps = open(self.dump_path, "r")
        found = self.xdotool("search", "--sync", "--onlyvisible", "--pid", str(self.proc.pid),
                             timeout=120).split()
        if not found:
            raise Fault("the game's window never showed (see %s)" % self.log_path)
        self.window_id = found[0]
        geometry = self.xdotool("getwindowgeometry", "--shell", found[0])
        g = dict(line.split("=", 1) for line in geometry.split() if "=" in line)
        self.window = (int(g["X"]), int(g["Y"]), int(g["WIDTH"]), int(g["HEIGHT"]))
        if self.window[2:] != (SCREEN_W, SCREEN_H):
            raise Fault("the window is %dx%d, not %dx%d" % (self.window[2], self.window[3],
                                                             SCREEN_W, SCREEN_H))
        self.note("window at %d,%d, %dx%d" % self.window)

    def stop(self):
        if self.held:
            self.held = False
            subprocess.run(["xdotool", "mouseup", "1"], capture_output=True, timeout=20)
        if self.proc and self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(timeout=30)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        if self.proc:
            self.dumps_out.close()
            self.log_out.close()
            self.dumps.close()
            self.proc = None

    def read(self):
        """Takes in the dumps written since the last read; the newest is self.last."""
        chunk = self.dumps.read()
        if chunk:
            self.buffer += chunk
            *lines, self.buffer = self.buffer.split("\n")
            for line in lines:
                if line.strip():
                    try:
                        self.last = json.loads(line)
                    except json.JSONDecodeError:
                        raise Fault("the window wrote a dump that is not JSON: " + line[:200])
        if self.proc.poll() is not None:
            raise Fault("the window closed (status %d) during: %s (see %s)" %
                        (self.proc.returncode, self.steps[-1] if self.steps else "launch",
                         self.log_path))
        return self.last

    def until(self, what, holds, seconds, newer_than=None):
        """The first dump (after frame newer_than) for which holds(dump) is true."""
        deadline = time.monotonic() + seconds
        while True:
            d = self.read()
            if d is not None and (newer_than is None or d["frame"] > newer_than) and holds(d):
                return d
            if time.monotonic() > deadline:
                raise Fault("%s: not within %d s (last state: %s)" % (what, seconds, summary(d)))
            time.sleep(0.03)

    # ------------------------------------------------------------------ input

    def xdotool(self, *args, timeout=20):
        try:
            r = subprocess.run(["xdotool", *args], capture_output=True, text=True,
                               timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Fault("xdotool %s had no answer in %d s" % (" ".join(args), timeout))
        if r.returncode != 0:
            raise Fault("xdotool %s failed: %s" % (" ".join(args), r.stderr.strip()))
        return r.stdout

    def mouse(self, *args):
        self.xdotool(*args)

    def to_x(self, gx, gy):
        """Game pixels (origin bottom-left) to the X screen."""
        wx, wy, ww, wh = self.window
        return (int(round(wx + gx * ww / SCREEN_W)), int(round(wy + (SCREEN_H - gy) * wh / SCREEN_H)))

    def rect_of(self, dump, name):
        """The control's rectangle as the window's own dump reports it, or None."""
        layout = dump.get("layout")
        if not isinstance(layout, dict):
            raise Fault("the window's dump has no layout of its controls (frame %s)" %
                        dump.get("frame"))
        for c in layout.get("controls", []):
            if c.get("name") == name:
                return c
        return None

    def steady(self, name, seconds=10):
        """The latest dump once the control has shown, in the same place, for a moment: panels
        slide and grow in, and a person presses what has come to rest."""
        deadline = time.monotonic() + seconds
        since, where = None, None
        while True:
            d = self.read()
            r = self.rect_of(d, name) if d and name in controls(d) else None
            here = (r["x"], r["y"], r["w"], r["h"]) if r else None
            if here != where:
                since, where = time.monotonic(), here
            elif here and time.monotonic() - since >= REST_SECONDS:
                return d
            if time.monotonic() > deadline:
                return d
            time.sleep(0.03)

    def tap(self, name, dump=None):
        """A finger's tap at the centre of the control as the window reports it."""
        d = dump or self.steady(name)
        r = self.rect_of(d, name)
        if r is None:
            raise Fault("%s is not on the screen to be pressed (controls: %s)" %
                        (name, ", ".join(d.get("controls") or [])))
        gx, gy = r["x"] + r["w"] / 2.0, r["y"] + r["h"] / 2.0
        x, y = self.to_x(gx, gy)
        cover = r.get("coveredBy")
        self.note("tap %s at %d,%d%s" % (name, x, y, " (covered by %s)" % cover if cover else ""))
        self.mouse("mousemove", str(x), str(y))
        self.mouse("mousedown", "1")
        time.sleep(0.08)
        self.mouse("mouseup", "1")
        return (x, y)

    def tap_point(self, gx, gy, why):
        x, y = self.to_x(gx, gy)
        self.note("tap %s at %d,%d" % (why, x, y))
        self.mouse("mousemove", str(x), str(y))
        self.mouse("mousedown", "1")
        time.sleep(0.08)
        self.mouse("mouseup", "1")

    def press(self, gx, gy):
        x, y = self.to_x(gx, gy)
        self.mouse("mousemove", str(x), str(y))
        self.mouse("mousedown", "1")
        self.held = True
        self.finger = (gx, gy)

    def drag_to(self, gx, gy, steps=6):
        """Moves the held finger in a few steps, as a hand does."""
        fx, fy = self.finger
        for i in range(1, steps + 1):
            x, y = self.to_x(fx + (gx - fx) * i / steps, fy + (gy - fy) * i / steps)
            self.mouse("mousemove", str(x), str(y))
            time.sleep(0.015)
        self.finger = (gx, gy)

    def release(self):
        if self.held:
            self.mouse("mouseup", "1")
            self.held = False

    def focus_window(self):
        """Keys go to the game's window: the pointer rests on it (clear of its buttons, at the
        top edge) and it takes the X input focus."""
        wx, wy, ww, _ = self.window
        self.mouse("mousemove", str(wx + ww // 2), str(wy + 2))
        self.xdotool("windowfocus", self.window_id)

    def key(self, name, hold=0.06):
        """A real key press of the X server, held for `hold` seconds."""
        self.xdotool("keydown", name)
        time.sleep(hold)
        self.xdotool("keyup", name)

    def close_ad(self):
        """The X in the top-right corner of a full-screen ad (drawn by the window itself)."""
        self.tap_point(SCREEN_W - 60, SCREEN_H - 60, "the full-screen ad's X")

    # ------------------------------------------------------------------ reporting

    def note(self, text):
        print("window real input: " + text, flush=True)

    def step(self, text):
        self.steps.append(text)
        self.note("-- " + text)

    def soft(self, ok, text):
        """A fault that does not stop the walk: noted and failed at the end."""
        if not ok:
            self.faults.append(text)
            self.note("fault noted, walking on: " + text)
        return ok

    def shoot(self, name, dump, check=None):
        """A screenshot of the X screen now, checked as a real picture and by check(file)."""
        self.shot_count += 1
        path = os.path.join(self.out, "%02d-%s.png" % (self.shot_count, name))
        r = subprocess.run(["import", "-window", "root", path], capture_output=True, text=True)
        if r.returncode != 0 or not os.path.exists(path):
            raise Fault("the screenshot %s failed: %s" % (name, r.stderr.strip()))
        n = int(magick(path, "-format", "%k", "info:"))
        self.soft(n >= 200, "%s has only %d colours: blank or flat" % (os.path.basename(path), n))
        if check:
            check(path)
        self.note("screenshot %s (%d colours, state %s)" % (os.path.basename(path), n,
                                                            summary(dump)))
        return path

    def expect_cubo(self, path):
        """The run shows Cubo (teal), bought and selected, not Pip (orange) of a fresh install:
        shares of those hues around the character, in thousandths."""
        crop = "240x500+150+300"  # the character, at the centre, before any steering
        pip = hue_share(path, "r>0.12 && g<0.72*r && b<0.6*g", crop)
        # Cubo's lit teal is as green as it is blue (the lime moving platforms are far less blue);
        # the still platforms lean blue, pickups are pale.
        cubo = hue_share(path, "r<0.35 && g>r+0.15 && g>=b-0.01 && b>0.6*g", crop)
        self.note("character colours: Pip's orange %d/1000, Cubo's teal %d/1000" % (pip, cubo))
        # Platforms laid at random can bring a few orange-brown pixels of their own into the box,
        # so Pip's orange is weighed against Cubo's teal rather than against nothing.
        self.soft(cubo >= 10 and 2 * pip < cubo,
                  "the character bought and selected in the shop does not ride in the next run: "
                  "%s shows Pip's orange %d/1000 and Cubo's teal %d/1000 in %s" %
                  (os.path.basename(path), pip, cubo, crop))

    def shoot_ad(self, name, dump, what="the full-screen ad's card"):
        """A full-screen ad as the screen shows it. On a loaded machine the dump can run a frame
        or two ahead of the picture the X server holds, so a picture without the ad's card is
        taken again while the game still says the ad shows, for up to two seconds; an ad the
        window never draws still fails."""
        deadline = time.monotonic() + 2.0
        while True:
            path = self.shoot(name, dump)
            s = share(path, AD_CARD, "540x960+0+0")
            now = self.read()
            showing = now is not None and now["ads"]["fullScreen"] is not None
            if s >= 150 or not showing or time.monotonic() > deadline:
                return self.expect_share(path, AD_CARD, 150, "540x960+0+0", what)
            self.note("%s has %d/1000 of the ad's card: the picture lags the game; again" %
                      (os.path.basename(path), s))
            time.sleep(0.2)

    def expect_share(self, path, colour, least, crop, what):
        s = share(path, colour, crop)
        self.soft(s >= least, "%s: %s has %d/1000 of %s in %s, wanted %d" %
                  (what, os.path.basename(path), s, colour, crop, least))
        return s


def magick(path, *args):
    r = subprocess.run(["convert", path, *args], capture_output=True, text=True)
    if r.returncode != 0:
        raise Fault("convert %s failed: %s" % (path, r.stderr.strip()))
    return r.stdout.strip()


def share(path, colour, crop, fuzz="8%"):
    """Thousandths of the pixels in crop within fuzz of colour."""
    return int(magick(path, "-crop", crop, "+repage", "-alpha", "off", "-fuzz", fuzz, "-fill",
                      "black", "+opaque", colour, "-fill", "white", "-opaque", colour, "-format",
                      "%[fx:int(mean*1000)]", "info:"))


def hue_share(path, test, crop):
    """Thousandths of the pixels in crop for which the -fx test (channels 0 to 1) holds."""
    return int(magick(path, "-crop", crop, "+repage", "-alpha", "off", "-fx",
                      "(%s) ? 1 : 0" % test, "-format", "%[fx:int(mean*1000)]", "info:"))


def summary(d):
    if d is None:
        return "no dump yet"
    panels = ",".join(d.get("panels") or [])
    return ("frame %s scene %s state %s timeScale %s focus %s hits %s/%s z %.1f panels [%s]" %
            (d.get("frame"), d.get("scene"), d.get("gameState"), d.get("timeScale"),
             d.get("focus"), d.get("platformHitCount"), d.get("TotalHit"),
             d.get("playerZ") or 0.0, panels))


def controls(d):
    return d.get("controls") or []


def texts(d):
    return list((d.get("texts") or {}).values())


MENU, LOST, GAMEPLAY = 0, 1, 2


CARDS = ("ModeCardClose0", "ModeCardClose1", "ModeCardClose2", "ModeCardClose3",
         "FirstRunTutorialClose")
CORAL = "rgb(247,107,74)"  # the menu's buttons
AD_CARD = "rgb(36,41,56)"  # the full-screen ad's card
STEER_Y = 260  # the finger steers low on the screen, clear of "Play", the HUD and the banner


class Game(Walk):
    """The walk's steps, each what a person sees and does."""

    def settle(self, what, holds, seconds, dismiss=INTERRUPTIONS, close_ads=True):
        """Waits until holds(dump), closing on the way what a person would close: full-screen
        ads by their X and the panels that come up over the game (each pictured once)."""
        deadline = time.monotonic() + seconds
        acted = -1
        while True:
            d = self.read()
            if d is not None and d["frame"] > acted + 8:
                # Nothing is pressed or seen through a full-screen ad: it goes first.
                if holds(d) and not (close_ads and d["ads"]["fullScreen"]):
                    return d
                if close_ads and d["ads"]["fullScreen"]:
                    self.shoot_ad("ad-" + d["ads"]["fullScreen"]["format"], d)
                    self.close_ad()
                    acted = self.read()["frame"]
                    continue
                for name in dismiss:
                    if name in controls(d):
                        d = self.steady(name)
                        self.shoot("closing-" + name, d)
                        self.tap(name, d)
                        acted = self.read()["frame"]
                        break
            if time.monotonic() > deadline:
                raise Fault("%s: not within %d s (last state: %s; controls: %s)" %
                            (what, seconds, summary(d), ", ".join(controls(d)) if d else ""))
            time.sleep(0.03)

    def in_menu(self, d):
        return (d["scene"] == 1 and d["gameState"] == MENU and "PlaySongButton" in controls(d)
                and "ButtonCloseWindow" not in controls(d))

    def to_menu(self, what):
        d = self.settle(what, self.in_menu, 60, dismiss=INTERRUPTIONS + ["ButtonCloseWindow"])
        return d

    def press_until(self, name, what, holds, tries=3, seconds=6):
        """Taps the control, again as a person would when nothing happens, until holds(dump)."""
        for _ in range(tries):
            self.settle("%s showing" % name, lambda d: name in controls(d), 30)
            d = self.steady(name)
            where = self.tap(name, d)
            try:
                return self.until(what, holds, seconds, newer_than=d["frame"] + 2)
            except Fault as fault:
                last = fault
                # What the finger met when nothing happened.
                self.shoot("unanswered-" + name, self.read())
        r = self.rect_of(self.read(), name)
        cover = (r or {}).get("coveredBy")
        raise Fault("%s: %s pressed %d times at %d,%d and nothing happened%s (%s)" %
                    (what, name, tries, where[0], where[1],
                     "; the window reports it covered by %s" % cover if cover else "", last))

    def start_run(self, what):
        """PLAY, the cards a person closes, the first touch: returns the first dump of the run."""
        self.press_until("PlaySongButton", "PLAY closes the menu",
                         lambda d: "PlaySongButton" not in controls(d))
        d = self.settle("the run waits for its first touch",
                        lambda d: "PlayTouchPanel" in controls(d) and
                        not any(c in controls(d) for c in CARDS), 30)
        self.shoot("first-touch", d)
        if self.soft(d["gameState"] == MENU,
                     "%s: the run began before the first touch (closing a card started it: %s)" %
                     (what, summary(d))):
            self.soft("Tap to start" in texts(d),
                      "%s: no \"Tap to start\" prompt waits for the first touch (texts: %s)" %
                      (what, ", ".join(texts(d))[:300]))
        self.press(SCREEN_W / 2, STEER_Y)
        return self.until("the first touch starts the run", lambda d: d["gameState"] == GAMEPLAY,
                          15)

    def steer(self, x_now, x_target):
        """Drags the held finger so the character goes from x_now to x_target (world units)."""
        dx = (x_target - x_now) / ground_units_per_pixel(STEER_Y)
        fx, fy = self.finger
        self.drag_to(fx + dx, fy)

    def fall_on_purpose(self, what, x=0.0):
        """Drags far beside the track (away from the side the character is on, x), so the next
        hop comes down on nothing."""
        self.release()
        side = [20, SCREEN_W - 20] if x <= 0.0 else [SCREEN_W - 20, 20]
        self.press(side[0], STEER_Y)
        self.drag_to(side[1], STEER_Y, steps=10)
        d = self.until(what, lambda d: d["gameState"] == LOST or "PlayButton" in controls(d),
                       30)
        self.release()
        return d

    def play_on(self, what, from_dump):
        """Presses "Play" after a revive and proves the run goes on: the state is Gameplay, the
        button is gone and the player moves forward."""
        z0 = from_dump["playerZ"] or 0.0
        d = self.press_until(
            "PlayButton", what,
            lambda d: d["gameState"] == GAMEPLAY and "PlayButton" not in controls(d) and
            (d["playerZ"] or 0.0) > z0 + 1.0)
        self.note("%s: the run goes on (%s)" % (what, summary(d)))
        return d


def open_game(g, fresh):
    """Launches the window and gets to its menu, closing the daily-reward calendar if it opens."""
    g.launch(fresh)
    d = g.until("the loading screen", lambda d: d.get("label") == "loading", 60)
    g.shoot("loading", d)
    g.soft(d["scene"] == 0 and "ButtonCloseWindow" not in controls(d),
           "the daily-reward calendar opens over the loading screen (panels: %s)" %
           ", ".join(d.get("panels") or []))
    d = g.until("the game scene after the loading screen", lambda d: d["scene"] == 1, 120)
    # The calendar may open a few frames into the scene.
    d = g.until("the game scene's first frames", lambda d: True, 30, newer_than=d["frame"] + 40)
    if "ButtonCloseWindow" in controls(d):
        g.step("the daily-reward calendar: closed by its X")
        g.shoot("calendar", d)
        g.press_until("ButtonCloseWindow", "the calendar closes",
                      lambda d: "ButtonCloseWindow" not in controls(d))
    return g.to_menu("the menu")


def first_run(g):
    g.step("a fresh install: the loading screen")
    menu = open_game(g, fresh=True)
    g.shoot("menu", menu, lambda p: g.expect_share(p, CORAL, 40, "540x960+0+0", "the menu's buttons"))

    g.step("PLAY on a fresh install: the first-run tutorial")
    run = g.start_run("the first run")
    g.shoot("first-run", run)
    tutorial = g.soft(run["timeScale"] == 0.3,
                      "PLAY on a fresh install did not start the first-run tutorial (time scale "
                      "%s, tutorial markers %s)" % (run["timeScale"],
                                                    run["run"]["tutorialMarkers"]))
    x = 0.0
    if tutorial:
        # The finger stays put: the first platform laid aside (index 4) is missed; the offer
        # shows, and the tutorial forgives the fall on the ground contact, with "Play".
        g.step("a fall in the tutorial, forgiven: \"Play\"")
        d = g.until("the missed hop in the tutorial brings \"Play\"",
                    lambda d: "PlayButton" in controls(d), 40)
        g.release()
        g.shoot("tutorial-fall", d)
        resumed = g.play_on("the tutorial run after its fall", d)
        hits = resumed["TotalHit"]
        x = platform_x(resumed["platformHitCount"] - 1, True)
        g.step("steering the tutorial's platforms")
        g.press(SCREEN_W / 2, STEER_Y)
        for _ in range(12):
            d = g.read()
            if d["timeScale"] != 1.0 and (d["gameState"] == LOST or "PlayButton" in controls(d)):
                # A hop missed on a slow machine: forgiven too (the offer flashes first); the
                # finger goes on from the platform the character stands on again.
                g.note("a tutorial hop missed (%s): \"Play\" again" % summary(d))
                g.release()
                d = g.until("the missed hop in the tutorial brings \"Play\"",
                            lambda e: "PlayButton" in controls(e), 20)
                d = g.play_on("the tutorial run after a missed hop", d)
                x = platform_x(d["platformHitCount"] - 1, True)
                g.press(SCREEN_W / 2, STEER_Y)
                continue
            if d["timeScale"] == 1.0 or d["gameState"] != GAMEPLAY:
                break
            target = platform_x(d["platformHitCount"], True)
            g.steer(x, target)
            x = target
            d = g.until("the next landing in the tutorial",
                        lambda e, h=d["platformHitCount"]: e["platformHitCount"] > h or
                        "PlayButton" in controls(e) or e["gameState"] != GAMEPLAY, 30)
        g.shoot("tutorial-steered", d)
        g.soft(d["TotalHit"] > hits,
               "after \"Play\" in the tutorial no landing was counted (%s)" % summary(d))
        g.soft(d["timeScale"] == 1.0 and "PlayButton" not in controls(d),
               "steering onto the tutorial's platforms did not end its slow motion (%s)" %
               summary(d))
        g.release()

    g.step("a fall at full speed: the revive offer")
    d = g.fall_on_purpose("a hop beside the track loses the run", x)
    d = g.settle("the revive offer", lambda d: "VideoReviveButton" in controls(d), 20)
    g.shoot("revive-offer", d)

    g.step("a revive by video: the ad's X pressed")
    g.press_until("VideoReviveButton", "the rewarded video starts",
                  lambda d: d["ads"]["fullScreen"] is not None, seconds=8)
    d = g.until("the video shows", lambda d: d["ads"]["fullScreen"] is not None, 10)
    g.shoot_ad("video", d, "the rewarded video's card")
    g.close_ad()
    d = g.settle("the revive after the video",
                 lambda d: d["ads"]["fullScreen"] is None and d["focus"] and
                 "PlayButton" in controls(d), 30)
    g.shoot("revived", d)

    g.step("\"Play\" pressed by position after the revive")
    resumed = g.play_on("the run after a revive by video", d)
    # The revive stands the character on the platform it last reached; the finger steers it
    # onto the next, where that lies where the track always lays it.
    g.press(SCREEN_W / 2, STEER_Y)
    here = platform_x(resumed["platformHitCount"] - 1, tutorial)
    there = platform_x(resumed["platformHitCount"], tutorial)
    if here is not None and there is not None:
        g.steer(here, there)
        x = there
    d = g.until("the run going on", lambda e: e["gameState"] != GAMEPLAY or
                e["TotalHit"] > resumed["TotalHit"], 30)
    g.shoot("running-after-revive", d)
    g.note("after \"Play\": %d landing(s), z %.1f -> %.1f" %
           (d["TotalHit"] - resumed["TotalHit"], resumed["playerZ"] or 0.0, d["playerZ"] or 0.0))
    # "Play" is proved by play_on (Gameplay again, the button gone, the character moving on).
    # Whether the steered hop lands depends on the drag arriving within one beat, which a loaded
    # machine can delay: a miss here is told, not counted as the game's fault.
    if d["TotalHit"] <= resumed["TotalHit"]:
        g.note("the steered hop after \"Play\" missed (%s)" % summary(d))

    g.step("a game over")
    if d["gameState"] == GAMEPLAY:
        g.fall_on_purpose("a second hop beside the track", x)
    g.release()
    d = g.settle("the second offer", lambda d: "NoThanksButton" in controls(d), 20)
    g.shoot("second-offer", d)
    g.press_until("NoThanksButton", "the offer declined",
                  lambda d: "NoThanksButton" not in controls(d))
    d = g.settle("the game-over result", lambda d: "MenuButton" in controls(d), 40)
    g.shoot("game-over", d, lambda p: g.expect_share(p, CORAL, 20, "540x960+0+0",
                                                     "the game-over buttons"))
    g.press_until("MenuButton", "back to the menu", lambda d: "MenuButton" not in controls(d))
    menu = g.to_menu("the menu after the game over")
    g.shoot("menu-after-game-over", menu)


def shop_and_next_run(g, menu):
    g.step("the shop: buy and select the next character")
    stars = menu["stored"].get("Stars", 0)
    d = g.press_until("ShopButton", "the shop opens", lambda d: "RightArrow" in controls(d))
    g.shoot("shop", d)
    d = g.press_until("RightArrow", "the next character", lambda d: "BuyButton" in controls(d))
    g.shoot("shop-next-character", d)
    d = g.press_until("BuyButton", "the character bought",
                      lambda d: "SelectButton" in controls(d) and
                      d["stored"].get("Stars", 0) == stars - 25)
    d = g.press_until("SelectButton", "the character selected",
                      lambda d: d["stored"].get("player") == 1)
    g.shoot("shop-selected", d)
    d = g.press_until("ShopBackButton", "the shop closes",
                      lambda d: "ShopBackButton" not in controls(d))
    g.to_menu("the menu after the shop")

    g.step("the next run: the new character rides")
    run = g.start_run("the run after the shop")
    d = g.until("a few hops", lambda e: e["TotalHit"] >= run["TotalHit"] + 2 or
                e["gameState"] != GAMEPLAY, 20)
    g.shoot("new-character-rides", d, g.expect_cubo)

    g.step("back to the menu")
    if d["gameState"] == GAMEPLAY:
        g.fall_on_purpose("a hop beside the track")
    g.release()
    d = g.settle("the revive offer", lambda d: "NoThanksButton" in controls(d), 20)
    g.press_until("NoThanksButton", "the offer declined",
                  lambda d: "NoThanksButton" not in controls(d))
    d = g.settle("the game-over result", lambda d: "MenuButton" in controls(d), 40)
    g.press_until("MenuButton", "back to the menu", lambda d: "MenuButton" not in controls(d))
    menu = g.to_menu("the menu at the end")
    g.shoot("menu-at-end", menu)


GOLD = "rgb(255,214,56)"  # the keyboard's focus ring
STEER_SPEED = 700.0  # screen pixels a second the arrow keys drag (KeyboardControl::kSteerSpeed)
KEY_STEER_Y = 0.3 * SCREEN_H  # where the keyboard's drag runs (KeyboardControl::kSteerHeight)


def ring_crop(r):
    """A crop around a control's rectangle that holds the focus ring drawn just outside it."""
    x0, y_top = r["x"] - 12, SCREEN_H - (r["y"] + r["h"]) - 12
    return "%dx%d+%d+%d" % (r["w"] + 24, r["h"] + 24, max(0, x0), max(0, y_top))


def keyboard_walk(g):
    g.step("the keyboard alone: a fresh install")
    g.stop()
    g.launch(fresh=True)
    d = g.until("the game scene", lambda d: d["scene"] == 1, 120)
    d = g.until("the game scene's first frames", lambda d: True, 30, newer_than=d["frame"] + 40)
    g.focus_window()
    if "ButtonCloseWindow" in controls(d):
        g.step("Esc closes the daily-reward calendar")
        g.steady("ButtonCloseWindow")
        g.key("Escape")
        g.until("Esc closes the calendar", lambda d: "ButtonCloseWindow" not in controls(d), 10)
    d = g.until("the menu", g.in_menu, 30)
    d = g.steady("PlaySongButton")
    g.step("the focus ring on PLAY; Space presses it")
    r = g.rect_of(d, "PlaySongButton")
    g.shoot("keys-menu-focus", d,
            lambda p: g.expect_share(p, GOLD, 40, ring_crop(r), "the focus ring around PLAY"))
    g.key("Tab")
    time.sleep(0.4)
    d = g.read()
    g.shoot("keys-menu-tab", d)
    g.key("Tab", 0.06)
    time.sleep(0.2)
    g.key("shift+Tab")  # back onto PLAY
    time.sleep(0.4)
    g.key("shift+Tab")
    time.sleep(0.4)
    d = g.read()
    g.shoot("keys-menu-back-on-play", d,
            lambda p: g.expect_share(p, GOLD, 40, ring_crop(r), "Shift+Tab back onto PLAY"))
    g.key("space")
    g.until("Space on PLAY closes the menu", lambda d: "PlaySongButton" not in controls(d), 10)

    g.step("Esc closes the run's cards")
    closed = 0
    deadline = time.monotonic() + 30
    while True:
        d = g.read()
        cards = [c for c in CARDS if c in controls(d)]
        if not cards and "PlayTouchPanel" in controls(d):
            break
        if time.monotonic() > deadline:
            raise Fault("the cards before the first touch: not put away by Esc (%s)" % summary(d))
        if cards:
            d = g.steady(cards[0])
            g.shoot("keys-card-" + cards[0], d)
            g.key("Escape")
            g.until("Esc closes %s" % cards[0], lambda e, c=cards[0]: c not in controls(e), 10)
            closed += 1
        time.sleep(0.05)
    g.soft(closed >= 1, "no card came up to be closed by Esc before the first run")
    g.soft(d["gameState"] == MENU, "closing the cards with Esc started the run (%s)" % summary(d))

    g.step("Space gives the first touch; the arrow keys steer the tutorial")
    g.key("space")
    d = g.until("Space starts the run", lambda d: d["gameState"] == GAMEPLAY, 15)
    tutorial = d["timeScale"] == 0.3
    g.soft(tutorial, "the keyboard's first run is not the first-run tutorial (%s)" % summary(d))
    x = 0.0
    steered = 0
    gupp = ground_units_per_pixel(KEY_STEER_Y)
    while tutorial and steered < 3:
        d = g.read()
        if d["gameState"] != GAMEPLAY or "PlayButton" in controls(d):
            break
        target = platform_x(d["platformHitCount"], True)
        if target is None:
            break
        if target != x:
            seconds = abs(target - x) / gupp / STEER_SPEED
            g.note("hold %s %.3f s: %.1f -> %.1f" % ("Right" if target > x else "Left",
                                                   seconds, x, target))
            g.key("Right" if target > x else "Left", seconds)
            x = target
            steered += 1
        d = g.until("the next landing under the keyboard",
                    lambda e, h=d["platformHitCount"]: e["platformHitCount"] > h or
                    "PlayButton" in controls(e) or e["gameState"] != GAMEPLAY, 30)
    g.shoot("keys-steered", d)
    g.soft(steered == 3 and d["gameState"] == GAMEPLAY and "PlayButton" not in controls(d),
           "the arrow keys did not steer the tutorial's three platforms aside (%d steered; %s)" %
           (steered, summary(d)))
    g.note("keyboard run: %d landing(s), platform %d" % (d["TotalHit"], d["platformHitCount"]))


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    velmora, out = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    missing = [t for t in ("xvfb-run", "xdotool", "import", "convert") if not shutil.which(t)]
    if missing:
        print("window real input: SKIPPED: %s missing: run scripts/setup (xvfb, xdotool, "
              "imagemagick)" % ", ".join(missing), flush=True)
        return SKIP
    if not os.environ.get("VELMORA_UNDER_XVFB"):
        # One virtual display of the phone's size for the game, the mouse and the screenshots.
        env = dict(os.environ, VELMORA_UNDER_XVFB="1")
        return subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 %dx%dx24" % (SCREEN_W, SCREEN_H),
                               sys.executable, os.path.abspath(__file__), velmora, out],
                              env=env).returncode
    os.makedirs(out, exist_ok=True)
    for f in os.listdir(out):
        if f.endswith(".png"):
            os.remove(os.path.join(out, f))
    g = Game(velmora, out)
    started = time.monotonic()
    try:
        try:
            first_run(g)
            menu = g.read()
        except Fault as fault:
            g.faults.append("stopped at \"%s\": %s" % (g.steps[-1] if g.steps else "launch",
                                                         fault))
            # A person stuck closes the window and starts the game again.
            g.stop()
            g.step("the window closed and opened again")
            menu = open_game(g, fresh=False)
        shop_and_next_run(g, menu)
    except Fault as fault:
        g.faults.append("stopped at \"%s\": %s" % (g.steps[-1] if g.steps else "launch", fault))
    try:
        keyboard_walk(g)
    except Fault as fault:
        g.faults.append("stopped at \"%s\": %s" % (g.steps[-1] if g.steps else "launch", fault))
    finally:
        g.stop()
    took = time.monotonic() - started
    if g.faults:
        for f in g.faults:
            print("window real input: FAULT: " + f, flush=True)
        print("window real input: %d fault(s) in %.0f s; screenshots and logs in %s" %
              (len(g.faults), took, out), flush=True)
        return 1
    print("window real input: every step held, in %.0f s (screenshots in %s)" % (took, out),
          flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
