#!/usr/bin/env python3
"""Makes the demo's voices: every voice that the scenario texts name becomes an Ogg Vorbis file
OUTDIR/NAME.OGG. A voice whose line the texts hold (MSG with a voice, or MESVPLAY followed by the
MESRUN it voices) is spoken by espeak-ng with its Japanese voice "ja"; a voice without a line
(VOICEPLAY by name or by list number), or one espeak-ng cannot speak, is a short tone instead.

usage: make_voices.py ESPEAK FFMPEG OUTDIR SCENARIO.txt...

ESPEAK may be "-" when espeak-ng is not there: every voice is a tone then.
"""
import concurrent.futures
import os
import re
import subprocess
import sys

TEXT = r'"((?:[^"\\]|\\.)*)"'
MSG = re.compile(r'^\s*MSG\s+[^,]+,\s*[^,]+,\s*' + TEXT + r'\s*,\s*' + TEXT, re.I)
MESVPLAY = re.compile(r'^\s*MESVPLAY\s+[^,]+,\s*' + TEXT, re.I)
MESRUN = re.compile(r'^\s*MESRUN\b', re.I)
VOICELIST = re.compile(r'^\s*VOICELIST\s+(\d+)\s*,\s*' + TEXT, re.I)
VOICEPLAY_NAME = re.compile(r'^\s*VOICEPLAY\s+' + TEXT, re.I)
VOICEPLAY_LIST = re.compile(r'^\s*VOICEPLAY\s+(\d+)\s*,\s*(\d+)', re.I)
STRINGS = re.compile(TEXT)


def spoken(text):
    """What espeak-ng is given: the line without its brackets, escapes and picture glyphs."""
    text = re.sub(r'\\x[0-9A-Fa-f]{2}|\\.', '', text)
    return text.strip('「」『』 ')


def voices_of(paths):
    lines, prefixes, listed = {}, {}, []
    for path in paths:
        pending = None
        with open(path, encoding="utf-8") as f:
            for raw in f:
                line = raw.split(";")[0] if '"' not in raw else raw
                m = MSG.match(line)
                if m and m.group(1):
                    lines[m.group(1)] = spoken(m.group(2))
                m = MESVPLAY.match(line)
                if m and m.group(1):
                    pending = m.group(1)
                    continue
                if pending and MESRUN.match(line):
                    lines[pending] = spoken("".join(STRINGS.findall(line)))
                    pending = None
                m = VOICELIST.match(line)
                if m:
                    prefixes[int(m.group(1))] = m.group(2)
                m = VOICEPLAY_NAME.match(line)
                if m:
                    lines.setdefault(m.group(1), "")
                m = VOICEPLAY_LIST.match(line)
                if m:
                    listed.append((int(m.group(1)), int(m.group(2))))
    # The list may be filled in another file than the one that plays from it.
    for index, number in listed:
        if index in prefixes:
            lines.setdefault("%s%04d" % (prefixes[index], number), "")
    return lines


def make(espeak, ffmpeg, outdir, name, text):
    out = os.path.join(outdir, name + ".OGG")
    encode = [ffmpeg, "-nostdin", "-hide_banner", "-loglevel", "error", "-y"]
    tail = ["-ac", "1", "-ar", "22050", "-c:a", "libvorbis", "-q:a", "1", "-fflags", "+bitexact", "-flags",
            "+bitexact", out]
    if text and espeak != "-":
        speech = subprocess.run([espeak, "-v", "ja", "-s", "150", "--stdout", text], capture_output=True)
        if speech.returncode == 0 and len(speech.stdout) > 1000:
            r = subprocess.run(encode + ["-f", "wav", "-i", "-"] + tail, input=speech.stdout)
            if r.returncode == 0:
                return
    # A falling two-note tone, different for each speaker's prefix.
    base = 300 + 40 * (sum(name.encode()) % 8)
    tone = "sine=frequency=%d:duration=0.6" % base
    r = subprocess.run(encode + ["-f", "lavfi", "-i", tone, "-af", "vibrato=f=5:d=0.4,afade=t=out:st=0.3:d=0.3"] +
                       tail)
    if r.returncode != 0:
        raise SystemExit("make_voices: making %s failed" % name)


def main():
    if len(sys.argv) < 5:
        sys.stderr.write(__doc__)
        return 2
    espeak, ffmpeg, outdir = sys.argv[1:4]
    os.makedirs(outdir, exist_ok=True)
    voices = voices_of(sys.argv[4:])
    with concurrent.futures.ThreadPoolExecutor(max_workers=8) as pool:
        jobs = [pool.submit(make, espeak, ffmpeg, outdir, name, text) for name, text in sorted(voices.items())]
        for job in jobs:
            job.result()
    return 0


if __name__ == "__main__":
    sys.exit(main())
