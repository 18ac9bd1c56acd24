#!/usr/bin/env python3
"""Draws the installer's main-menu pictures as PNG files with cell lists for pelorus-data pxf-encode:

  139.png  the menu's background, 600x450
  140.png  the button sheet, 1000x200: button i (0 Install, 1 Uninstall, 2 DirectX, 3 Exit,
           4 Start game) in row i, its states in columns 0..4 (normal, pointer over it, pressed,
           disabled, disabled with the pointer over it), 200x40 each; 140.cells lists the 25 cells
           in the order 5i + state
  130.png  the window icon, 32x32

usage: make_menu_pictures.py OUTDIR

Everything is computed from coverage of simple shapes (no random numbers), so the same script always
draws the same bytes.
"""
import math
import os
import struct
import sys
import zlib


def write_png(path, width, height, rgba):
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        rows.extend(rgba[y * width * 4:(y + 1) * width * 4])

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def clamp01(v):
    return 0.0 if v < 0.0 else (1.0 if v > 1.0 else v)


def coverage(distance):
    """Pixel coverage of a shape from the signed distance of the pixel centre (negative inside)."""
    return clamp01(0.5 - distance)


def rounded_box(px, py, cx, cy, hw, hh, r):
    qx = abs(px - cx) - hw + r
    qy = abs(py - cy) - hh + r
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - r


def circle(px, py, cx, cy, r):
    return math.hypot(px - cx, py - cy) - r


def polygon(px, py, points):
    """Signed distance (to the edge lines) of a convex polygon, its corners in either order."""
    n = len(points)
    cx = sum(p[0] for p in points) / n
    cy = sum(p[1] for p in points) / n
    d = -1e9
    for i in range(n):
        x0, y0 = points[i]
        x1, y1 = points[(i + 1) % n]
        ex, ey = x1 - x0, y1 - y0
        length = math.hypot(ex, ey)
        nx, ny = ey / length, -ex / length
        # The normal points away from the centre.
        if (cx - x0) * nx + (cy - y0) * ny > 0:
            nx, ny = -nx, -ny
        d = max(d, (px - x0) * nx + (py - y0) * ny)
    return d


def blend(dst, i, colour, alpha):
    """Source-over of colour (r, g, b) with alpha onto the RGBA bytes at pixel i."""
    if alpha <= 0.0:
        return
    da = dst[i + 3] / 255.0
    out_a = alpha + da * (1.0 - alpha)
    for k in range(3):
        dc = dst[i + k] / 255.0
        sc = colour[k] / 255.0
        v = (sc * alpha + dc * da * (1.0 - alpha)) / out_a if out_a > 0 else 0.0
        dst[i + k] = int(round(v * 255.0))
    dst[i + 3] = int(round(out_a * 255.0))


# A 5x7 pixel font of the letters the labels need.
FONT = {
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "C": ["01110", "10001", "10000", "10000", "10000", "10001", "01110"],
    "D": ["11110", "10001", "10001", "10001", "10001", "10001", "11110"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "I": ["01110", "00100", "00100", "00100", "00100", "00100", "01110"],
    "L": ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    "N": ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
    "P": ["11110", "10001", "10001", "11110", "10000", "10000", "10000"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "S": ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "U": ["10001", "10001", "10001", "10001", "10001", "10001", "01110"],
    "X": ["10001", "10001", "01010", "00100", "01010", "10001", "10001"],
    " ": ["00000"] * 7,
}


def text_pixels(text, scale):
    """The set of (x, y) pixels of text drawn at scale, its width and height."""
    pixels = set()
    x0 = 0
    for ch in text:
        glyph = FONT[ch]
        for gy, row in enumerate(glyph):
            for gx, bit in enumerate(row):
                if bit == "1":
                    for sy in range(scale):
                        for sx in range(scale):
                            pixels.add((x0 + gx * scale + sx, gy * scale + sy))
        x0 += 6 * scale
    return pixels, x0 - scale, 7 * scale


def icon_distance(kind, px, py, cx, cy):
    """Signed distance of the pictogram of button kind centred at (cx, cy), about 24 pixels tall."""
    if kind == 0:  # install: an arrow down onto a tray
        shaft = rounded_box(px, py, cx, cy - 5, 3, 6, 1)
        head = polygon(px, py, [(cx - 8, cy), (cx, cy + 8), (cx + 8, cy)])
        tray = rounded_box(px, py, cx, cy + 11, 10, 2, 1)
        return min(shaft, head, tray)
    if kind == 1:  # uninstall: a cross
        d = 1e9
        for sign in (1, -1):
            # A bar along the diagonal y = sign * x, 3 pixels thick and 22 long.
            ux, uy = (px - cx), (py - cy)
            along = (ux + sign * uy) / math.sqrt(2)
            across = (ux - sign * uy) / math.sqrt(2)
            qx, qy = abs(along) - 11, abs(across) - 2.5
            d = min(d, math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0))
        return d
    if kind == 2:  # DirectX: a gear
        ring = max(circle(px, py, cx, cy, 9), -circle(px, py, cx, cy, 4))
        angle = math.atan2(py - cy, px - cx)
        tooth = (angle / (2 * math.pi) * 8) % 1.0
        r = math.hypot(px - cx, py - cy)
        teeth = max(r - 12, 8 - r, abs(tooth - 0.5) * 2 * r * math.pi / 8 * 1.0 - 2.5)
        return min(ring, teeth)
    if kind == 3:  # exit: a power sign
        ring = max(abs(circle(px, py, cx, cy, 9)) - 2, -(py - cy + 4) if abs(px - cx) < 5 else -1e9)
        bar = rounded_box(px, py, cx, cy - 6, 2, 7, 1)
        return min(ring, bar)
    # start game: a play triangle
    return polygon(px, py, [(cx - 7, cy - 10), (cx - 7, cy + 10), (cx + 10, cy)])


LABELS = ["INSTALL", "UNINSTALL", "DIRECTX", "EXIT", "START"]


def button_sheet():
    width, height = 1000, 200
    out = bytearray(width * height * 4)
    # normal, pointer over it, pressed, disabled, disabled with the pointer over it
    faces = [(52, 98, 160), (78, 132, 200), (30, 64, 116), (120, 120, 128), (140, 140, 150)]
    for row in range(5):
        for state in range(5):
            ox, oy = state * 200, row * 40
            face = faces[state]
            shift = 1 if state == 2 else 0
            label, lw, lh = text_pixels(LABELS[row], 2)
            lx = 46 + (146 - lw) // 2 + shift
            ly = (40 - lh) // 2 + shift
            for y in range(40):
                for x in range(200):
                    i = ((oy + y) * width + ox + x) * 4
                    px, py = x + 0.5, y + 0.5
                    outer = coverage(rounded_box(px, py, 100, 20, 98, 18, 8))
                    if outer <= 0.0:
                        continue
                    # The face darkens towards the bottom; a light rim marks its edge.
                    t = y / 39.0
                    shade = 1.12 - 0.3 * t if state != 2 else 0.85 + 0.2 * t
                    colour = tuple(min(255, int(c * shade)) for c in face)
                    blend(out, i, (230, 236, 245), outer)
                    blend(out, i, colour, coverage(rounded_box(px, py, 100, 20, 96, 16, 7)))
                    ink = (250, 250, 250) if state < 3 else (200, 200, 205)
                    blend(out, i, ink, coverage(icon_distance(row, px, py, 26 + shift, 20 + shift)))
                    if (x - lx, y - ly) in label:
                        blend(out, i, ink, 1.0)
    cells = "".join("%d %d 200 40\n" % (state * 200, row * 40) for row in range(5) for state in range(5))
    return width, height, out, cells


def background():
    width, height = 600, 450
    out = bytearray(width * height * 4)
    title, tw, th = text_pixels("SETUP", 6)
    tx, ty = (400 - tw) // 2, 36
    for y in range(height):
        t = y / (height - 1)
        top = (18 + 40 * t, 28 + 30 * t, 64 + 40 * t)
        for x in range(width):
            i = (y * width + x) * 4
            # A dusk sky over a dark sea, with a low sun and its reflection.
            r, g, b = top
            sun = coverage(circle(x + 0.5, y + 0.5, 200, 250, 60) / 6.0) if y < 250 else 0.0
            glow = math.exp(-((x - 200) ** 2 + (y - 250) ** 2) / (2 * 140.0 ** 2))
            r, g, b = r + 120 * glow, g + 60 * glow, b + 20 * glow
            out[i:i + 4] = bytes((int(min(255, r)), int(min(255, g)), int(min(255, b)), 255))
            blend(out, i, (255, 196, 120), sun * 0.85)
            if y > 250:
                wave = 0.5 + 0.5 * math.sin(x * 0.05 + (y - 250) ** 1.3 * 0.5)
                blend(out, i, (10, 20, 48), 0.75)
                reflect = math.exp(-((x - 200) ** 2) / (2 * 45.0 ** 2)) * wave * math.exp(-(y - 250) / 90.0)
                blend(out, i, (255, 190, 120), reflect * 0.6)
            if (x - tx, y - ty) in title:
                blend(out, i, (240, 240, 250), 1.0)
    return width, height, out


def icon():
    width, height = 32, 32
    out = bytearray(width * height * 4)
    for y in range(height):
        for x in range(width):
            i = (y * width + x) * 4
            px, py = x + 0.5, y + 0.5
            blend(out, i, (52, 98, 160), coverage(circle(px, py, 16, 16, 15)))
            blend(out, i, (250, 250, 250), coverage(icon_distance(0, px, py, 16, 15)))
    return width, height, out


def main():
    if len(sys.argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    outdir = sys.argv[1]
    os.makedirs(outdir, exist_ok=True)
    w, h, pixels, cells = button_sheet()
    write_png(os.path.join(outdir, "140.png"), w, h, pixels)
    with open(os.path.join(outdir, "140.cells"), "w") as f:
        f.write(cells)
    w, h, pixels = background()
    write_png(os.path.join(outdir, "139.png"), w, h, pixels)
    w, h, pixels = icon()
    write_png(os.path.join(outdir, "130.png"), w, h, pixels)
    return 0


if __name__ == "__main__":
    sys.exit(main())
