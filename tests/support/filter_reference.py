#!/usr/bin/env python3
"""Independent model of the image filters (mosaic and box blur) for dib_image_test.cpp.

Builds the test pictures, runs the filters as their rules describe them, with the runtime library's
generator (seed = seed * 214013 + 2531011, result (seed >> 16) & 0x7FFF), and prints the CRC-32 of
each result and the generator's seed afterwards; the test stores these numbers.
"""
import struct
import zlib


class Rand:
    def __init__(self, seed):
        self.seed = seed

    def __call__(self):
        self.seed = (self.seed * 214013 + 2531011) & 0xFFFFFFFF
        return (self.seed >> 16) & 0x7FFF


def picture(w, h):
    # The same formula as FilterPicture in dib_image_test.cpp.
    px = []
    for y in range(h):
        for x in range(w):
            b = (x * 37 + y * 91) & 0xFF
            g = ((x * 13) ^ (y * 29)) & 0xFF
            r = (x * y * 7 + 5) & 0xFF
            a = ((x + y) * 17) & 0xFF
            px.append(b | g << 8 | r << 16 | a << 24)
    return px


def mosaic(px, w, h, size, noise, centre, rand):
    if size < 1:
        return
    cols = w // size + (1 if w % size else 0)
    rows = h // size + (1 if h % size else 0)
    ox = (w % size) // 2 if centre else 0
    oy = (h % size) // 2 if centre else 0
    for i in range(rows):
        for j in range(cols):
            cells = [(x, y) for y in range(i * size - oy, i * size + size)
                     for x in range(j * size - ox, j * size + size) if 0 <= x < w and 0 <= y < h]
            n = len(cells)
            sb = sum(px[y * w + x] & 0xFF for x, y in cells)
            sg = sum((px[y * w + x] >> 8) & 0xFF for x, y in cells)
            sr = sum((px[y * w + x] >> 16) & 0xFF for x, y in cells)
            r, g, b = sr // n, sg // n, sb // n
            if noise:
                r += rand() % 96 - 48
                g += rand() % 96 - 48
                b += rand() % 96 - 48
            r, g, b = (min(max(v, 0), 255) for v in (r, g, b))
            for x, y in cells:
                px[y * w + x] = (px[y * w + x] & 0xFF000000) | r << 16 | g << 8 | b


def blur(px, w, h, passes):
    for _ in range(passes):
        for y in range(h):
            for x in range(w):
                n = sb = sg = sr = 0
                for j in range(-3, 4):
                    for i in range(-3, 4):
                        if 0 <= x + i < w and 0 <= y + j < h:
                            p = px[(y + j) * w + x + i]
                            n += 1
                            sb += p & 0xFF
                            sg += (p >> 8) & 0xFF
                            sr += (p >> 16) & 0xFF
                p = px[y * w + x]
                b = (sb // n + (p & 0xFF)) // 2
                g = (sg // n + ((p >> 8) & 0xFF)) // 2
                r = (sr // n + ((p >> 16) & 0xFF)) // 2
                px[y * w + x] = (p & 0xFF000000) | r << 16 | g << 8 | b


def crc(px):
    return zlib.crc32(struct.pack("<%dI" % len(px), *px))


def main():
    for w, h, size, noise, centre in [(8, 8, 3, True, True), (11, 7, 4, False, True), (11, 7, 4, True, False),
                                      (5, 3, 8, False, False)]:
        px = picture(w, h)
        rand = Rand(12345)
        mosaic(px, w, h, size, noise, centre, rand)
        print("Mozaiku %dx%d size %d noise %d centre %d: crc 0x%08X seed 0x%08X"
              % (w, h, size, noise, centre, crc(px), rand.seed))
    for w, h, passes in [(9, 6, 1), (9, 6, 2), (1, 1, 3), (2, 9, 1)]:
        px = picture(w, h)
        blur(px, w, h, passes)
        print("Befog %dx%d passes %d: crc 0x%08X" % (w, h, passes, crc(px)))


if __name__ == "__main__":
    main()
