#!/usr/bin/env python3
"""Draws the demo game's screen pictures, for pelorus-data pxf-encode (PNG files with cell lists)
and for the DATA source (8-bit hit maps):

  PXF/TITLE01.png, TITLE02.png   the two logos, 800x600
  PXF/TITLE.png                  the menu picture, 800x600
  PXF/TITLE_P.png (+ .cells)     cell 0 the game's name; cells 1..35 the seven buttons (Start, Load,
                                 Option, Extras, End, support top page, survey) in their five states
                                 (normal, focused, pressed, disabled, disabled and focused)
  PXF/OPTION_B.png               the option screen's panel, half-transparent, with its captions
  PXF/OPTION_P.png (+ .cells)    the option controls' cells 1..55 as the OPTION defaults number them
  PXF/CONF01_B.png .. CONF05_B.png   the five questions, each a panel over a dimmed picture
  PXF/CONF_P.png (+ .cells)      OK (cells 1..5) and Cancel (6..10)
  PXF/SL_B.png                   the save/load screen's panel, half-transparent
  PXF/SL_P.png (+ .cells)        its return button (cells 10..14), page buttons 1..5 (15..39) and the
                                 slot button's five states (40..44), as the SAVELOAD defaults number them
  PXF/CG_B.png, SCENE_B.png      the extras screen's panels of its two modes
  PXF/OMAKE_P.png (+ .cells)     the extras controls' cells 0..54 as the OMAKE defaults number them
  PXF/MUSIC_P.png (+ .cells)     the music room's titles: cell 0 the demo's one music, cell 1 none
  PXF/CGC01P01_P.png, SCENEC01P01_P.png (+ .cells)   the thumbnails of the demo's one character
  DATA/TITLE_C.BMP, OPTION_C.BMP, CONF_C.BMP, SL_C.BMP, OMAKE_C.BMP   the hit maps: region n under
                                 the control of hit index n, 255 elsewhere

The places are those of demo/src/PXS/TITLE.txt, SAVELOAD.txt and OMAKE.txt and of the OPTION, CONF,
SAVELOAD and OMAKE defaults.

usage: make_pictures.py OUTDIR

Everything is drawn from rectangles and a 5x7 pixel font (no random numbers), so the same script
always draws the same bytes.
"""
import os
import struct
import sys
import zlib

W, H = 800, 600


def write_png(path, width, height, rgba):
    rows = bytearray()
    stride = width * 4
    for y in range(height):
        rows.append(0)
        rows.extend(rgba[y * stride:(y + 1) * stride])

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 6))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def write_hit_map(path, regions):
    """An 800x600 8-bit bitmap: regions is a list of (index, x, y, w, h)."""
    pixels = bytearray(b"\xff" * (W * H))
    for index, x, y, w, h in regions:
        for yy in range(max(y, 0), min(y + h, H)):
            row = (H - 1 - yy) * W  # bottom row first
            x0, x1 = max(x, 0), min(x + w, W)
            pixels[row + x0:row + x1] = bytes([index]) * (x1 - x0)
    palette = b"".join(struct.pack("<BBBB", i, i, i, 0) for i in range(256))
    offset = 14 + 40 + len(palette)
    header = b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 8, 0, len(pixels), 2835, 2835, 256, 0)
    with open(path, "wb") as f:
        f.write(header + info + palette + pixels)


class Canvas:
    def __init__(self, width, height, colour=(0, 0, 0, 0)):
        self.w, self.h = width, height
        self.px = bytearray(bytes(colour) * (width * height))

    def fill(self, x, y, w, h, colour):
        """An opaque (or, with a fourth value below 255, blended) rectangle, clipped."""
        x0, y0, x1, y1 = max(x, 0), max(y, 0), min(x + w, self.w), min(y + h, self.h)
        if x0 >= x1 or y0 >= y1:
            return
        r, g, b = colour[:3]
        a = colour[3] if len(colour) > 3 else 255
        if a == 255:
            run = bytes((r, g, b, 255)) * (x1 - x0)
            for yy in range(y0, y1):
                i = (yy * self.w + x0) * 4
                self.px[i:i + len(run)] = run
            return
        for yy in range(y0, y1):
            for xx in range(x0, x1):
                self.blend(xx, yy, (r, g, b), a / 255.0)

    def blend(self, x, y, colour, alpha):
        i = (y * self.w + x) * 4
        p = self.px
        da = p[i + 3] / 255.0
        out = alpha + da * (1.0 - alpha)
        for k in range(3):
            v = (colour[k] * alpha + p[i + k] * da * (1.0 - alpha)) / out if out > 0 else 0.0
            p[i + k] = int(round(v))
        p[i + 3] = int(round(out * 255.0))

    def gradient(self, top, bottom):
        for y in range(self.h):
            t = y / max(self.h - 1, 1)
            c = tuple(int(round(top[k] + (bottom[k] - top[k]) * t)) for k in range(3))
            run = bytes(c + (255,)) * self.w
            i = y * self.w * 4
            self.px[i:i + len(run)] = run

    def frame(self, x, y, w, h, colour, width=2):
        self.fill(x, y, w, width, colour)
        self.fill(x, y + h - width, w, width, colour)
        self.fill(x, y, width, h, colour)
        self.fill(x + w - width, y, width, h, colour)

    def text(self, x, y, s, scale, colour):
        for ch in s:
            for gy, row in enumerate(FONT[ch]):
                for gx, bit in enumerate(row):
                    if bit == "1":
                        self.fill(x + gx * scale, y + gy * scale, scale, scale, colour)
            x += 6 * scale

    def text_centred(self, cx, y, s, scale, colour):
        self.text(cx - text_width(s, scale) // 2, y, s, scale, colour)

    def paste(self, other, x, y):
        for yy in range(other.h):
            src = yy * other.w * 4
            dst = ((y + yy) * self.w + x) * 4
            self.px[dst:dst + other.w * 4] = other.px[src:src + other.w * 4]


def text_width(s, scale):
    return len(s) * 6 * scale - scale


FONT = {
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "B": ["11110", "10001", "10001", "11110", "10001", "10001", "11110"],
    "C": ["01110", "10001", "10000", "10000", "10000", "10001", "01110"],
    "D": ["11110", "10001", "10001", "10001", "10001", "10001", "11110"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "F": ["11111", "10000", "10000", "11110", "10000", "10000", "10000"],
    "G": ["01110", "10001", "10000", "10111", "10001", "10001", "01111"],
    "H": ["10001", "10001", "10001", "11111", "10001", "10001", "10001"],
    "I": ["01110", "00100", "00100", "00100", "00100", "00100", "01110"],
    "K": ["10001", "10010", "10100", "11000", "10100", "10010", "10001"],
    "L": ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    "M": ["10001", "11011", "10101", "10101", "10001", "10001", "10001"],
    "N": ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "P": ["11110", "10001", "10001", "11110", "10000", "10000", "10000"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "S": ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "U": ["10001", "10001", "10001", "10001", "10001", "10001", "01110"],
    "V": ["10001", "10001", "10001", "10001", "10001", "01010", "00100"],
    "W": ["10001", "10001", "10001", "10101", "10101", "10101", "01010"],
    "X": ["10001", "10001", "01010", "00100", "01010", "10001", "10001"],
    "Y": ["10001", "10001", "01010", "00100", "00100", "00100", "00100"],
    "?": ["01110", "10001", "00001", "00010", "00100", "00000", "00100"],
    "0": ["01110", "10001", "10011", "10101", "11001", "10001", "01110"],
    "1": ["00100", "01100", "00100", "00100", "00100", "00100", "01110"],
    "2": ["01110", "10001", "00001", "00010", "00100", "01000", "11111"],
    "3": ["11110", "00001", "00001", "01110", "00001", "00001", "11110"],
    "4": ["00010", "00110", "01010", "10010", "11111", "00010", "00010"],
    "5": ["11111", "10000", "11110", "00001", "00001", "10001", "01110"],
    "<": ["00010", "00100", "01000", "10000", "01000", "00100", "00010"],
    ">": ["01000", "00100", "00010", "00001", "00010", "00100", "01000"],
    "/": ["00001", "00010", "00010", "00100", "01000", "01000", "10000"],
    "-": ["00000", "00000", "00000", "11111", "00000", "00000", "00000"],
    " ": ["00000"] * 7,
}

# Button faces by state: normal, focused, pressed, disabled, disabled and focused.
FACES = [(52, 98, 160), (86, 140, 210), (30, 62, 112), (92, 96, 108), (112, 116, 130)]
INKS = [(245, 245, 250), (255, 255, 255), (220, 226, 240), (160, 162, 170), (176, 178, 186)]


def button(w, h, label, state, scale=2):
    c = Canvas(w, h)
    c.fill(0, 0, w, h, (220, 228, 240, 255))
    c.fill(2, 2, w - 4, h - 4, FACES[state])
    c.fill(2, 2, w - 4, (h - 4) // 2, tuple(min(255, v + 18) for v in FACES[state]))
    shift = 1 if state == 2 else 0
    c.text_centred(w // 2 + shift, (h - 7 * scale) // 2 + shift, label, scale, INKS[state])
    return c


def sheet(cells, width, height):
    """cells: list of (x, y, canvas or None, w, h) in cell order; returns the sheet and the cell list."""
    s = Canvas(width, height)
    lines = []
    for x, y, canvas, w, h in cells:
        if canvas is not None:
            s.paste(canvas, x, y)
        lines.append("%d %d %d %d\n" % (x, y, w, h))
    return s, "".join(lines)


def save(outdir, name, canvas, cells=None):
    write_png(os.path.join(outdir, "PXF", name + ".png"), canvas.w, canvas.h, canvas.px)
    if cells is not None:
        with open(os.path.join(outdir, "PXF", name + ".cells"), "w") as f:
            f.write(cells)


# The title: the places of demo/src/PXS/TITLE.txt (menu buttons) and the fixed support buttons.
TITLE_BUTTONS = [("START", 80, 380), ("LOAD", 80, 425), ("OPTION", 80, 470), ("EXTRA", 80, 515),
                 ("END", 80, 560), ("WEB", 630, 445), ("SURVEY", 630, 495)]
TITLE_BW, TITLE_BH = 160, 36
NAME_W, NAME_H = 560, 90


def title(outdir):
    logo1 = Canvas(W, H)
    logo1.gradient((10, 14, 40), (30, 40, 90))
    logo1.text_centred(W // 2, 260, "PELORUS", 10, (240, 236, 220))
    save(outdir, "TITLE01", logo1)
    logo2 = Canvas(W, H)
    logo2.gradient((250, 250, 246), (214, 220, 232))
    logo2.text_centred(W // 2, 280, "A DEMO GAME", 6, (40, 52, 90))
    save(outdir, "TITLE02", logo2)
    menu = Canvas(W, H)
    menu.gradient((24, 34, 80), (196, 120, 90))
    menu.fill(0, 420, W, 180, (14, 22, 52, 200))
    for i in range(6):
        menu.fill(560 + 30 * i, 260 - 20 * i, 18, 160 + 20 * i, (250, 200, 150, 60))
    save(outdir, "TITLE", menu)

    name = Canvas(NAME_W, NAME_H)
    name.text_centred(NAME_W // 2 + 4, 14, "PELORUS DEMO", 6, (0, 0, 0))
    # The shadow is half transparent, the letters opaque.
    for i in range(0, len(name.px), 4):
        if name.px[i + 3]:
            name.px[i + 3] = 128
    name.text_centred(NAME_W // 2, 10, "PELORUS DEMO", 6, (255, 244, 214))
    cells = [(0, 0, name, NAME_W, NAME_H)]
    for b, (label, _, _) in enumerate(TITLE_BUTTONS):
        for state in range(5):
            cells.append((state * TITLE_BW, NAME_H + b * TITLE_BH, button(TITLE_BW, TITLE_BH, label, state),
                          TITLE_BW, TITLE_BH))
    s, lines = sheet(cells, max(NAME_W, 5 * TITLE_BW), NAME_H + 7 * TITLE_BH)
    save(outdir, "TITLE_P", s, lines)
    write_hit_map(os.path.join(outdir, "DATA", "TITLE_C.BMP"),
                  [(b, x, y, TITLE_BW, TITLE_BH) for b, (_, x, y) in enumerate(TITLE_BUTTONS)])


# The option screen at the OPTION defaults' places: (label, cell width, cell height) per run of five
# cells from cell 1, then the sliders' bars and thumbs.
OPTION_PLACES = [(54, 182), (205, 182), (54, 305), (205, 305), (54, 431), (54, 528), (535, 145), (609, 145),
                 (468, 187), (535, 268), (609, 268), (683, 268), (468, 308), (535, 391), (609, 391), (683, 391),
                 (468, 431), (457, 512), (637, 512)]
OPTION_RUNS = [("WINDOW", 140, 40), ("FULL", 140, 40), ("READ", 140, 40), ("ALL", 140, 40), ("OK", 150, 40),
               ("CANCEL", 150, 40), ("ON", 66, 30), ("OFF", 66, 30), ("TEST", 66, 30)]
# The run of each control's cells (index into OPTION_RUNS, or "slider").
OPTION_CONTROL_RUN = [0, 1, 2, 3, "slider", "slider", 6, 7, "slider", 6, 7, 8, "slider", 6, 7, 8, "slider", 4, 5]
BAR_W, BAR_H, THUMB_W, THUMB_H = 300, 24, 16, 24


def option(outdir):
    panel = Canvas(W, H, (10, 16, 40, 210))
    panel.frame(20, 20, W - 40, H - 40, (200, 210, 230, 255))
    panel.text(40, 40, "OPTION", 4, (240, 240, 250))
    for label, x, y in [("DISPLAY", 54, 160), ("SKIP", 54, 283), ("TEXT SPEED", 54, 409), ("AUTO SPEED", 54, 506),
                        ("MUSIC", 400, 153), ("EFFECTS", 400, 276), ("VOICE", 400, 399)]:
        panel.text(x, y, label, 2, (220, 226, 240))
    save(outdir, "OPTION_B", panel)

    cells = [(0, 0, None, 1, 1)]  # cell 0 is not used
    y = 0
    for label, w, h in OPTION_RUNS:
        for state in range(5):
            cells.append((state * 150, y, button(w, h, label, state), w, h))
        y += 40
    for state in range(5):
        bar = Canvas(BAR_W, BAR_H)
        bar.fill(0, 9, BAR_W, 6, FACES[state])
        bar.frame(0, 8, BAR_W, 8, (220, 228, 240, 255), 1)
        cells.append((0, y + state * BAR_H, bar, BAR_W, BAR_H))
    y += 5 * BAR_H
    for state in range(5):
        thumb = Canvas(THUMB_W, THUMB_H)
        thumb.fill(0, 0, THUMB_W, THUMB_H, (220, 228, 240, 255))
        thumb.fill(2, 2, THUMB_W - 4, THUMB_H - 4, FACES[state])
        cells.append((state * THUMB_W, y, thumb, THUMB_W, THUMB_H))
    y += THUMB_H
    s, lines = sheet(cells, 750, y)
    save(outdir, "OPTION_P", s, lines)

    regions = []
    for i, (x, y) in enumerate(OPTION_PLACES):
        run = OPTION_CONTROL_RUN[i]
        w, h = (BAR_W, BAR_H) if run == "slider" else OPTION_RUNS[run][1:]
        regions.append((i, x, y, w, h))
    write_hit_map(os.path.join(outdir, "DATA", "OPTION_C.BMP"), regions)


QUESTIONS = ["END THE GAME?", "BACK TO THE TITLE?", "SAVE HERE?", "LOAD THIS GAME?", "END THE REPLAY?"]
CONF_PLACES = [(240, 280), (420, 280)]
CONF_BW, CONF_BH = 140, 40


def conf(outdir):
    for i, question in enumerate(QUESTIONS):
        c = Canvas(W, H, (0, 0, 0, 110))
        c.fill(200, 200, 400, 160, (16, 24, 56, 235))
        c.frame(200, 200, 400, 160, (210, 220, 236, 255))
        c.text_centred(W // 2, 232, question, 3, (240, 240, 250))
        save(outdir, "CONF%02d_B" % (i + 1), c)
    cells = [(0, 0, None, 1, 1)]
    for b, label in enumerate(["OK", "CANCEL"]):
        for state in range(5):
            cells.append((state * CONF_BW, b * CONF_BH, button(CONF_BW, CONF_BH, label, state), CONF_BW, CONF_BH))
    s, lines = sheet(cells, 5 * CONF_BW, 2 * CONF_BH)
    save(outdir, "CONF_P", s, lines)
    write_hit_map(os.path.join(outdir, "DATA", "CONF_C.BMP"),
                  [(b, x, y, CONF_BW, CONF_BH) for b, (x, y) in enumerate(CONF_PLACES)])


# The save/load screen at the SAVELOAD defaults' places (demo/src/PXS/SAVELOAD.txt keeps them and
# shows three pages of six slots).
SL_RETURN = (319, 5, 100, 36)
SL_PAGE_X = [313, 348, 383, 416, 449]
SL_PAGE = (32, 32)
SL_SLOT = (380, 44)
SL_SLOTS = 6


def save_load(outdir):
    panel = Canvas(W, H, (10, 16, 40, 200))
    panel.frame(8, 90, W - 16, H - 100, (200, 210, 230, 255))
    panel.text(20, 20, "SAVE / LOAD", 4, (240, 240, 250))
    save(outdir, "SL_B", panel)
    cells = [(0, 0, None, 1, 1)] * 10
    for state in range(5):
        cells.append((state * 100, 0, button(100, 36, "BACK", state), 100, 36))
    for page in range(5):
        for state in range(5):
            cells.append((state * SL_PAGE[0], 36 + page * SL_PAGE[1], button(SL_PAGE[0], SL_PAGE[1], str(page + 1), state),
                          SL_PAGE[0], SL_PAGE[1]))
    top = 36 + 5 * SL_PAGE[1]
    for state in range(5):
        slot = Canvas(*SL_SLOT)
        slot.fill(0, 0, SL_SLOT[0], SL_SLOT[1], (220, 228, 240, 255))
        slot.fill(2, 2, SL_SLOT[0] - 4, SL_SLOT[1] - 4, tuple(min(255, v + 70) for v in FACES[state]))
        cells.append((0, top + state * SL_SLOT[1], slot, SL_SLOT[0], SL_SLOT[1]))
    s, lines = sheet(cells, max(500, SL_SLOT[0]), top + 5 * SL_SLOT[1])
    save(outdir, "SL_P", s, lines)
    regions = [(0,) + SL_RETURN]
    regions += [(1 + p, x, 54) + SL_PAGE for p, x in enumerate(SL_PAGE_X)]
    regions += [(6 + k, 18, 99 + 46 * k) + SL_SLOT for k in range(SL_SLOTS)]
    write_hit_map(os.path.join(outdir, "DATA", "SL_C.BMP"), regions)


# The extras screen at the OMAKE defaults' places, with one character and four thumbnails a page
# (demo/src/PXS/OMAKE.txt): controls (hit index, x, y, w, h, first cell, label).
OMAKE_CONTROLS = [(4, 30, 540, 100, 36, 25, "BACK"), (5, 300, 75, 46, 30, 30, "<"), (6, 350, 75, 46, 30, 35, ">"),
                  (7, 400, 75, 46, 30, 40, "STOP"), (8, 450, 75, 46, 30, 45, ">"),
                  (0, 650, 130, 36, 30, 0, "1"), (1, 690, 130, 36, 30, 5, "2"), (2, 740, 130, 36, 30, 10, "3"),
                  (25, 30, 155, 140, 36, 50, "HEROINE")]
OMAKE_MODE = (3, 30, 490, 140, 36)
SUM_W, SUM_H = 120, 90
SUM_PLACES = [(220, 180), (360, 180), (500, 180), (640, 180)]


def omake(outdir):
    for name, label in [("CG_B", "GALLERY"), ("SCENE_B", "SCENES")]:
        panel = Canvas(W, H, (12, 18, 44, 215))
        panel.text(30, 20, label, 4, (240, 240, 250))
        panel.text(300, 55, "MUSIC", 2, (220, 226, 240))
        save(outdir, name, panel)
    # Cells 0..54: page buttons 0..14, the mode button 15..19 (to scenes) and 20..24 (to pictures),
    # return 25..29, music 30..49, the character 50..54.
    runs = {}
    for _, _, _, w, h, first, label in OMAKE_CONTROLS:
        runs[first] = (w, h, label)
    runs[15] = (140, 36, "SCENES")
    runs[20] = (140, 36, "PICTURES")
    labels = {30: "<", 35: "PLAY", 40: "STOP", 45: ">"}
    cells = []
    y = 0
    for first in range(0, 55, 5):
        w, h, label = runs.get(first, (36, 30, "-"))
        label = labels.get(first, label)
        for state in range(5):
            cells.append((state * 140, y, button(w, h, label, state), w, h))
        y += 36
    s, lines = sheet(cells, 5 * 140, y)
    save(outdir, "OMAKE_P", s, lines)
    regions = [(hit, x, y, w, h) for hit, x, y, w, h, _, _ in OMAKE_CONTROLS]
    regions.append(OMAKE_MODE)
    regions += [(9 + k, x, y, SUM_W, SUM_H) for k, (x, y) in enumerate(SUM_PLACES)]
    write_hit_map(os.path.join(outdir, "DATA", "OMAKE_C.BMP"), regions)

    music = []
    for i, label in enumerate(["M01 THEME", "NO MUSIC"]):
        c = Canvas(240, 24)
        c.text(0, 2, label, 3, (255, 240, 210))
        music.append((0, i * 24, c, 240, 24))
    s, lines = sheet(music, 240, 48)
    save(outdir, "MUSIC_P", s, lines)

    # Thumbnails: cells 0 and 1 the closed faces every thumbnail shares, then three cells each.
    for name, labels in [("CGC01P01_P", ["LOGO", "MENU", "-", "-"]), ("SCENEC01P01_P", ["START", "-", "-", "-"])]:
        cells = []
        for state in (3, 4):
            closed = Canvas(SUM_W, SUM_H)
            closed.fill(0, 0, SUM_W, SUM_H, FACES[state] + (255,))
            closed.text_centred(SUM_W // 2, 40, "?", 2, INKS[state])
            cells.append((len(cells) * SUM_W, 0, closed, SUM_W, SUM_H))
        for k, label in enumerate(labels):
            for state in range(3):
                c = button(SUM_W, SUM_H, label, state)
                cells.append(((2 + 3 * k + state) % 8 * SUM_W, (2 + 3 * k + state) // 8 * SUM_H, c, SUM_W, SUM_H))
        s, lines = sheet(cells, 8 * SUM_W, 2 * SUM_H)
        save(outdir, name, s, lines)


def main():
    if len(sys.argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    outdir = sys.argv[1]
    for sub in ("PXF", "DATA"):
        os.makedirs(os.path.join(outdir, sub), exist_ok=True)
    title(outdir)
    option(outdir)
    conf(outdir)
    save_load(outdir)
    omake(outdir)
    return 0


if __name__ == "__main__":
    sys.exit(main())
