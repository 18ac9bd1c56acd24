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
        alpha = a / 255.0
        # Where a row's pixels share one alpha the blend is one table per channel, with the numbers
        # blend() gives; other rows are blended pixel by pixel.
        tables = {}
        for yy in range(y0, y1):
            i, j = (yy * self.w + x0) * 4, (yy * self.w + x1) * 4
            row = self.px[i:j]
            under = row[3]
            if row[3::4].count(under) == x1 - x0:
                if under not in tables:
                    da = under / 255.0
                    out = alpha + da * (1.0 - alpha)
                    tables[under] = (
                        [bytes(int(round((c * alpha + v * da * (1.0 - alpha)) / out)) if out > 0 else 0
                               for v in range(256)) for c in (r, g, b)],
                        int(round(out * 255.0)))
                channels, out_alpha = tables[under]
                for k in range(3):
                    row[k::4] = row[k::4].translate(channels[k])
                row[3::4] = bytes((out_alpha,)) * (x1 - x0)
                self.px[i:j] = row
                continue
            for xx in range(x0, x1):
                self.blend(xx, yy, (r, g, b), alpha)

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
    "J": ["00111", "00010", "00010", "00010", "00010", "10010", "01100"],
    "Q": ["01110", "10001", "10001", "10001", "10101", "10010", "01101"],
    "Z": ["11111", "00001", "00010", "00100", "01000", "10000", "11111"],
    "<": ["00010", "00100", "01000", "10000", "01000", "00100", "00010"],
    ">": ["01000", "00100", "00010", "00001", "00010", "00100", "01000"],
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


# The story's pictures: backgrounds, characters, effects, the message window, the choices and the
# transitions' images. Shapes are set pixel runs (no blending) so that drawing stays fast.


def span_fill(c, x0, x1, y, colour):
    """One row from x0 to x1 (exclusive) set to an RGBA colour, clipped."""
    x0, x1 = max(int(x0), 0), min(int(x1), c.w)
    if x0 >= x1 or y < 0 or y >= c.h:
        return
    i = (y * c.w + x0) * 4
    c.px[i:i + (x1 - x0) * 4] = bytes(colour) * (x1 - x0)


def disc(c, cx, cy, r, colour):
    for y in range(int(cy - r), int(cy + r) + 1):
        d = r * r - (y - cy) * (y - cy)
        if d >= 0:
            half = int(d ** 0.5)
            span_fill(c, cx - half, cx + half + 1, y, colour)


def trapezoid(c, x, y, top_w, bottom_w, h, colour):
    """Centred on x: top_w wide at y, bottom_w wide at y + h."""
    for yy in range(h):
        w = top_w + (bottom_w - top_w) * yy / max(h - 1, 1)
        span_fill(c, x - w / 2, x + w / 2, y + yy, colour)


def rgba(colour, a=255):
    return tuple(colour[:3]) + (a,)


def background_classroom():
    c = Canvas(W, H)
    c.gradient((250, 150, 80), (120, 60, 70))
    for i in range(3):  # the windows and their frames
        c.fill(60 + 240 * i, 60, 200, 260, (255, 196, 120))
        c.frame(60 + 240 * i, 60, 200, 260, (90, 60, 50, 255), 8)
        c.fill(156 + 240 * i, 60, 8, 260, (90, 60, 50))
    c.fill(0, 360, W, 240, (110, 74, 58))
    for row in range(2):
        for col in range(4):
            c.fill(40 + 200 * col, 400 + 100 * row, 140, 20, (160, 112, 80))
            c.fill(50 + 200 * col, 420 + 100 * row, 10, 60, (70, 50, 40))
            c.fill(160 + 200 * col, 420 + 100 * row, 10, 60, (70, 50, 40))
    return c


def background_rooftop():
    c = Canvas(W, H)
    c.gradient((110, 118, 130), (170, 176, 184))
    c.fill(0, 420, W, 180, (120, 124, 128))
    c.fill(0, 330, W, 6, (60, 70, 76))
    for x in range(0, W, 40):
        c.fill(x, 330, 4, 90, (60, 70, 76))
    c.fill(0, 380, W, 4, (60, 70, 76))
    c.fill(620, 250, 120, 170, (150, 150, 150))
    c.fill(650, 300, 40, 120, (90, 90, 96))
    return c


def background_street():
    c = Canvas(W, H)
    c.gradient((12, 16, 48), (40, 36, 70))
    for i, (x, w, h) in enumerate([(0, 180, 300), (190, 140, 360), (340, 160, 280), (500, 200, 330), (700, 100, 250)]):
        c.fill(x, 420 - h, w, h, (30 + 6 * i, 28, 52))
        for wy in range(440 - h, 400, 40):
            for wx in range(x + 14, x + w - 20, 36):
                c.fill(wx, wy, 18, 20, (250, 220, 140) if (wx + wy) % 3 else (60, 56, 80))
    c.fill(510, 240, 180, 140, (20, 20, 24))  # the shop window the movie plays in
    c.fill(0, 420, W, 180, (36, 36, 48))
    for x in (120, 420, 720):  # street lights and their puddles
        c.fill(x, 240, 6, 180, (80, 80, 90))
        disc(c, x + 3, 236, 10, (255, 240, 190, 255))
        c.fill(x - 50, 470, 110, 8, (90, 90, 120))
    return c


def event_fireworks():
    c = Canvas(W, H)
    c.gradient((8, 8, 36), (30, 20, 60))
    for cx, cy, r, colour in [(240, 180, 90, (255, 120, 120)), (520, 140, 120, (255, 220, 120)),
                              (680, 260, 70, (140, 200, 255))]:
        for k in range(5, 0, -1):
            disc(c, cx, cy, r * k / 5, rgba(tuple(v * (6 - k) // 5 for v in colour)))
    c.fill(0, 470, W, 130, (20, 30, 60))
    for x in range(0, W, 60):
        c.fill(x + 10, 480, 30, 3, (120, 120, 180))
    c.fill(330, 380, 24, 90, (30, 30, 40))
    c.fill(370, 384, 22, 86, (230, 200, 200))
    return c


def event_goodbye():
    c = Canvas(W, H)
    c.gradient((70, 60, 120), (230, 150, 110))
    c.fill(0, 450, W, 150, (80, 70, 80))
    disc(c, 260, 330, 22, (40, 36, 50, 255))
    trapezoid(c, 260, 352, 30, 60, 100, (40, 36, 50, 255))
    disc(c, 560, 340, 20, (40, 36, 50, 255))
    trapezoid(c, 560, 360, 28, 70, 90, (40, 36, 50, 255))
    c.fill(585, 300, 8, 50, (40, 36, 50))  # a raised hand
    return c


def character(hair, clothes, ribbon):
    """A standing figure, 280x500, on a transparent ground; its outline glows half transparent."""
    c = Canvas(280, 500)
    disc(c, 140, 118, 86, rgba(hair, 128))
    trapezoid(c, 140, 200, 110, 250, 298, rgba(clothes, 128))
    disc(c, 140, 118, 80, rgba(hair))
    disc(c, 140, 132, 62, (252, 222, 200, 255))
    c.fill(108, 120, 12, 14, (40, 40, 60))
    c.fill(160, 120, 12, 14, (40, 40, 60))
    c.fill(128, 164, 24, 4, (200, 100, 100))
    trapezoid(c, 140, 206, 100, 236, 292, rgba(clothes))
    trapezoid(c, 140, 210, 40, 10, 40, rgba(ribbon))
    return c


def sun():
    c = Canvas(128, 128)
    for k in range(8):
        x, y = [(56, 0), (100, 14), (112, 56), (100, 100), (56, 112), (14, 100), (0, 56), (14, 14)][k]
        c.fill(x, y, 16, 16, (255, 200, 80))
    disc(c, 64, 64, 40, (255, 220, 100, 255))
    disc(c, 64, 64, 30, (255, 240, 170, 255))
    return c


def cloud():
    c = Canvas(1000, 200)
    for cx, cy, r in [(120, 120, 70), (220, 90, 90), (330, 120, 70), (560, 110, 80), (660, 80, 90), (780, 120, 70),
                      (900, 100, 80)]:
        disc(c, cx, cy, r, (210, 214, 222, 170))
    return c


def rain_drop():
    c = Canvas(6, 48)
    c.fill(2, 0, 2, 48, (220, 232, 255, 200))
    c.fill(1, 12, 4, 36, (230, 240, 255, 255))
    return c


def fire_base():
    c = Canvas(400, 300)
    for i in range(3):
        c.fill(80 + 40 * i, 250 - 12 * i, 240 - 80 * i, 22, (100 - 10 * i, 60, 30))
    disc(c, 200, 220, 40, (255, 160, 40, 200))
    return c


# Picture glyphs of the message text (FONT cells 0..3): a sun, a heart, a note, a star.
GLYPHS = [
    ["00100100", "10011001", "00111100", "01111110", "01111110", "00111100", "10011001", "00100100"],
    ["01100110", "11111111", "11111111", "11111111", "01111110", "00111100", "00011000", "00000000"],
    ["00011110", "00010010", "00010010", "00010010", "01110010", "11110110", "11100110", "00000000"],
    ["00011000", "00011000", "11111111", "01111110", "00111100", "01111110", "11100111", "10000001"],
]


def font_sheet():
    cells = []
    s = Canvas(24 * len(GLYPHS), 24)
    for n, glyph in enumerate(GLYPHS):
        for gy, row in enumerate(glyph):
            for gx, bit in enumerate(row):
                if bit == "1":
                    s.fill(24 * n + gx * 3, gy * 3, 3, 3, (255, 255, 255))
        cells.append("%d 0 24 24\n" % (24 * n))
    return s, "".join(cells)


# The message window (demo/src/PXS/MESWND.txt): window 770x128 at 15, 466; twelve buttons of
# 40x20 in a row at y 440 from x 210; name plates 160x36; the wait icon 16x16.
MW_W, MW_H = 770, 128
MW_BUTTONS = ["VO", "<<", ">>", "QS", "QL", "SV", "LD", "SK", "AU", "SY", "TI", "EX"]
MW_BW, MW_BH = 40, 20
# First cell of each control's run (check buttons 7 and 8 take ten cells, normal then checked).
MW_FIRST_CELL = [2, 7, 12, 17, 22, 27, 67, 32, 42, 52, 57, 62]


def small_button(label, state, checked=False):
    b = Canvas(MW_BW, MW_BH)
    b.fill(0, 0, MW_BW, MW_BH, (200, 210, 230, 255))
    b.fill(1, 1, MW_BW - 2, MW_BH - 2, FACES[state])
    if checked:
        b.fill(3, 3, 6, MW_BH - 6, (255, 220, 120))
    shift = 1 if state == 2 else 0
    b.text_centred(MW_BW // 2 + 3 + shift, 6 + shift, label, 1, INKS[state])
    return b


def message_window(outdir):
    window = Canvas(MW_W, MW_H, (10, 14, 40, 200))
    window.frame(0, 0, MW_W, MW_H, (200, 210, 230, 255), 2)
    placed = {0: (0, 0, window, MW_W, MW_H), 1: (0, MW_H, None, 1, 1)}
    for control, label in enumerate(MW_BUTTONS):
        first = MW_FIRST_CELL[control]
        runs = 10 if control in (7, 8) else 5
        for k in range(runs):
            x, y = (k % 10) * MW_BW, MW_H + (control + 1) * MW_BH
            placed[first + k] = (x, y, small_button(label, k % 5, k >= 5), MW_BW, MW_BH)
    icon = Canvas(16, 16)
    disc(icon, 8, 8, 7, (255, 230, 140, 255))
    placed[72] = (0, MW_H + 14 * MW_BH, icon, 16, 16)
    s, lines = sheet([placed[n] for n in range(73)], MW_W, MW_H + 14 * MW_BH + 16)
    save(outdir, "GAME_P", s, lines)
    write_hit_map(os.path.join(outdir, "DATA", "GAME_C.BMP"),
                  [(i, 210 + 50 * i, 440, MW_BW, MW_BH) for i in range(len(MW_BUTTONS))])
    plates = []
    for n, (name, colour) in enumerate([("HARU", (60, 110, 200)), ("MIO", (200, 90, 130))]):
        p = Canvas(160, 36, (10, 14, 40, 200))
        p.fill(0, 0, 6, 36, rgba(colour))
        p.text(20, 11, name, 2, (255, 255, 255))
        plates.append((0, 36 * n, p, 160, 36))
    s, lines = sheet(plates, 160, 72)
    save(outdir, "NAME_P", s, lines)


# The choice buttons (300x50), the same places on the selection screen and in the window.
CHOICES = ["TELL HER", "KEEP QUIET", "TAKE HER HAND", "WALK ON"]
CHOICE_PLACES = [(250, 220), (250, 300)]
CHOICE_W, CHOICE_H = 300, 50


def choices(outdir):
    cells = []
    for n, label in enumerate(CHOICES):
        for state in range(5):
            cells.append((state * CHOICE_W, n * CHOICE_H, button(CHOICE_W, CHOICE_H, label, state), CHOICE_W,
                          CHOICE_H))
    s, lines = sheet(cells, 5 * CHOICE_W, len(CHOICES) * CHOICE_H)
    save(outdir, "SEL_P", s, lines)
    write_hit_map(os.path.join(outdir, "DATA", "SEL_C.BMP"),
                  [(n, x, y, CHOICE_W, CHOICE_H) for n, (x, y) in enumerate(CHOICE_PLACES)])
    back = Canvas(W, H, (0, 0, 20, 110))
    back.fill(200, 140, 400, 50, (16, 24, 56, 235))
    back.text_centred(W // 2, 155, "WHAT DO YOU SAY?", 3, (240, 240, 250))
    save(outdir, "SEL_B", back)


def rule_images(outdir):
    """RULE01: a diagonal grey ramp, bright (early) at the top left; WIPE01: a white disc."""
    rule = Canvas(W, H)
    for y in range(H):
        row = bytearray()
        for x in range(W):
            v = 255 - (x + y) * 255 // (W + H - 2)
            row += bytes((v, v, v, 255))
        rule.px[y * W * 4:(y + 1) * W * 4] = row
    save(outdir, "RULE01", rule)
    wipe = Canvas(W, H, (0, 0, 0, 255))
    disc(wipe, W // 2, H // 2, 280, (255, 255, 255, 255))
    save(outdir, "WIPE01", wipe)


def lens_flare(outdir):
    """Cell 0 the 800x600 flash, cells 1..11 the flares in two columns right of it."""
    s = Canvas(W + 128, H)
    for k in range(8, 0, -1):
        disc(s, 400, 300, 60 * k, (255, 250, 236, 255 - 28 * k))
    lines = ["0 0 %d %d\n" % (W, H)]
    colours = [(255, 255, 220), (160, 200, 255), (255, 160, 120), (180, 255, 180), (255, 220, 120), (200, 160, 255)]
    for k in range(11):
        x, y = W + 64 * (k % 2), 64 * (k // 2)
        r = 12 + 2 * k % 20
        disc(s, x + 32, y + 32, r, rgba(colours[k % len(colours)], 160))
        disc(s, x + 32, y + 32, r // 2, rgba(colours[k % len(colours)]))
        lines.append("%d %d 64 64\n" % (x, y))
    save(outdir, "FLARE", s, "".join(lines))


def film_sheets(outdir):
    """FILM_O: the overlay (darker towards the edges); FILM_S: three scratches."""
    o = Canvas(200, 150)
    for k in range(10):
        o.frame(k * 4, k * 3, 200 - k * 8, 150 - k * 6, (0, 0, 0, 220 - 22 * k), 4)
    save(outdir, "FILM_O", o)
    s = Canvas(24, 150)
    for k in range(3):
        s.fill(8 * k + 3, 0, 1 + k % 2, 150, (230, 230, 220, 200))
    save(outdir, "FILM_S", s, "".join("%d 0 8 150\n" % (8 * k) for k in range(3)))


def story(outdir):
    save(outdir, "BG01", background_classroom())
    save(outdir, "BG02", background_rooftop())
    save(outdir, "BG03", background_street())
    save(outdir, "EV01", event_fireworks())
    save(outdir, "EV02", event_goodbye())
    save(outdir, "BLACK", Canvas(W, H, (0, 0, 0, 255)))
    save(outdir, "CH01", character((60, 44, 40), (40, 60, 120), (200, 40, 40)))
    save(outdir, "CH02", character((110, 60, 40), (230, 230, 240), (220, 60, 120)))
    save(outdir, "SUN", sun())
    save(outdir, "CLOUD", cloud())
    save(outdir, "RAIN", rain_drop())
    save(outdir, "FIREBASE", fire_base())
    font, lines = font_sheet()
    save(outdir, "FONT", font, lines)
    message_window(outdir)
    choices(outdir)
    rule_images(outdir)
    lens_flare(outdir)
    film_sheets(outdir)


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
    for name, labels in [("CGC01P01_P", ["LOGO", "MENU", "SKY", "DUSK"]), ("SCENEC01P01_P", ["START", "-", "-", "-"])]:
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
    story(outdir)
    save_load(outdir)
    omake(outdir)
    return 0


if __name__ == "__main__":
    sys.exit(main())
