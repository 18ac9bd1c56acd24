#!/usr/bin/env python3
"""Soak run: plays the demo headless, its playthrough looped for an hour of game time (by default),
and reports the game's resident memory once a minute of game time. After the first loop the
memory must stay flat. The minutes fall at different places of the story, whose scenes hold
different pictures and movies, so flat is judged at the same place of every loop: the resident
memory as each loop after the first begins: the mean of the last five loops within 5 % (by default)
of the mean of the first five after the first loop.
Exits 0 when it does, 1 when it does not, 2 when the run could not be made. Not part of CI.

  python3 bench/soak.py [--input SCRIPT] [--loop-frames N] [--minutes M] [--tolerance PERCENT]
                        [--game PROGRAM] [--install FOLDER]

--input SCRIPT   an input script of one playthrough (the game's --input format), from the title
                 back to the title; it is repeated every --loop-frames frames. By default the
                 demo's own demo/playthrough.txt (both endings, a save and its load, the option
                 screen and the extras), without its last lines from the title's End button on,
                 so that each loop ends on the title where the next one begins.
--loop-frames N  frames of one loop (default: the script's last frame + 300).

Game time is read from the game's own sound dump, which holds 44.1 kHz stereo 16-bit samples for
every millisecond of the game's clock: the dump goes into a pipe and only its length is counted.
The game's frame period is 30 ms, so an hour of game time is 120000 frames.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

FRAME_MS = 30
BYTES_PER_MS = 44100 * 4 / 1000.0
WAV_HEADER = 44
SOURCES = ("DATA", "PXF", "PXS", "SE", "BGM", "VOICE")
# The places of the demo's TITLE and MESWND setup files.
# The place of the title's End button (the demo's TITLE setup file): a loop stops before it.
END_BUTTON = (150, 575)


def script_lines(path):
    lines = []
    end = "mouse %d %d" % END_BUTTON
    with open(path, encoding="utf-8") as f:
        for raw in f:
            line = " ".join(raw.split("#", 1)[0].split())
            if not line:
                continue
            if line.split(None, 1)[1].lower() == end:
                break
            lines.append(line)
    return lines


def looped(lines, loop_frames, loops):
    out = []
    for k in range(loops):
        for line in lines:
            frame, rest = line.split(None, 1)
            out.append("%d %s" % (int(frame) + k * loop_frames, rest))
    return "\n".join(out) + "\n"


def resident_kb(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            m = re.search(r"^VmRSS:\s+(\d+) kB", f.read(), re.M)
            return int(m.group(1)) if m else None
    except OSError:
        return None


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    build = os.path.join(here, "..", "build", "release")
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("--input", default=os.path.join(here, "..", "demo", "playthrough.txt"))
    p.add_argument("--loop-frames", type=int)
    p.add_argument("--minutes", type=int, default=60)
    p.add_argument("--tolerance", type=float, default=5.0)
    p.add_argument("--game", default=os.path.join(build, "frame", "game"))
    p.add_argument("--install", default=os.path.join(build, "demo", "setup"))
    args = p.parse_args()

    lines = script_lines(args.input)
    if not lines:
        sys.stderr.write("soak: no input in %s\n" % args.input)
        return 2
    last = max(int(line.split()[0]) for line in lines)
    loop_frames = args.loop_frames or last + 300
    if loop_frames <= last:
        sys.stderr.write("soak: --loop-frames must be above the script's last frame (%d)\n" % last)
        return 2
    total_frames = args.minutes * 60000 // FRAME_MS
    loops = total_frames // loop_frames + 1

    work = tempfile.mkdtemp(prefix="pelorus-soak-")
    try:
        install = os.path.join(work, "install")
        os.makedirs(install)
        for s in SOURCES:
            src = os.path.join(args.install, s)
            (shutil.copytree if os.path.isdir(src) else shutil.copy)(src, os.path.join(install, s))
        script = os.path.join(work, "input.txt")
        with open(script, "w") as f:
            f.write(looped(lines, loop_frames, loops))
        fifo = os.path.join(work, "audio.wav")
        os.mkfifo(fifo)
        for d in ("config", "run"):
            os.makedirs(os.path.join(work, d))
        env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(work, "config"), XDG_RUNTIME_DIR=os.path.join(work, "run"))
        game = subprocess.Popen([args.game, "--headless", "--frames", str(total_frames), "--input", script,
                                 "--dump-audio", fifo], cwd=install, env=env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE)
        counted = [0]

        def drain():
            with open(fifo, "rb") as f:
                while True:
                    block = f.read(1 << 16)
                    if not block:
                        return
                    counted[0] += len(block)

        reader = threading.Thread(target=drain, daemon=True)
        reader.start()

        print("soak: %d loops of %d frames, %d frames (%d minutes of game time)" %
              (loops, loop_frames, total_frames, args.minutes))
        reports = []  # (game minute, resident kB)
        starts = []  # (loop, resident kB as it begins)
        next_minute = 1
        next_loop = 1
        while game.poll() is None:
            time.sleep(0.05)
            game_ms = max(counted[0] - WAV_HEADER, 0) / BYTES_PER_MS
            while next_loop < loops and game_ms >= next_loop * loop_frames * FRAME_MS:
                kb = resident_kb(game.pid)
                if kb is not None:
                    starts.append((next_loop + 1, kb))
                next_loop += 1
            while game_ms >= next_minute * 60000:
                kb = resident_kb(game.pid)
                if kb is not None:
                    reports.append((next_minute, kb))
                    print("minute %3d  frame %6d  resident %7d kB" % (next_minute, next_minute * 2000, kb),
                          flush=True)
                next_minute += 1
        reader.join(timeout=5)
        err = game.stderr.read().decode("utf-8", "replace")
        if game.returncode != 0 or next_minute <= args.minutes:
            sys.stderr.write("soak: the game ended with %d after %d minutes\n%s" %
                             (game.returncode, next_minute - 1, err))
            return 2
        print("soak: resident memory as each loop begins: " + ", ".join("%d kB" % kb for _, kb in starts))
        # From the second loop's beginning: the first loop has run whole before it. One loop's
        # figure moves by some percent with what the allocator keeps of its threads' freed
        # blocks, so the first loops' mean is compared with the last loops' mean: a leak grows it.
        after = [kb for _, kb in starts]
        if len(after) < 4:
            sys.stderr.write("soak: too few loops after the first (%d); run longer\n" % len(after))
            return 2
        k = min(5, len(after) // 2)
        first, last = sum(after[:k]) / k, sum(after[-k:]) / k
        change = 100.0 * (last - first) / first
        print("soak: the first %d loops after the first began at %.0f kB on average, the last %d at %.0f kB (%+.1f %%);"
              " single loops between %d and %d kB" % (k, first, k, last, change, min(after), max(after)))
        low, high = min(kb for _, kb in reports), max(kb for _, kb in reports)
        print("soak: the minute reports lay between %d and %d kB" % (low, high))
        if abs(change) > args.tolerance:
            print("soak: FAILED, resident memory moved more than %.1f %%" % args.tolerance)
            return 1
        print("soak: flat within %.1f %%" % args.tolerance)
        return 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
