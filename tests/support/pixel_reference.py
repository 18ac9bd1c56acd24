#!/usr/bin/env python3
"""Independent model of the engine's pixel rules, for the checksum tests.

Written straight from the rule descriptions, sharing no code with the engine. It draws the same
numbered random cases as tests/support/PixelCheck.cpp (SplitMix64 seeded by the case number), applies
each rule and prints the CRC-32 (zlib) of the results; blend_pixel_test.cpp stores these numbers.

    python3 tests/support/pixel_reference.py            # print the stored values
    python3 tests/support/pixel_reference.py --case 17  # one per-pixel case, verbose
    python3 tests/support/pixel_reference.py --row 17   # one row case, verbose
"""
import struct
import sys
import zlib

MASK64 = (1 << 64) - 1
RULE_CASES = 20000
ROW_CASES = 3000
ROW_SEED_BASE = 1 << 32


class SplitMix64:
    def __init__(self, seed):
        self.state = seed & MASK64

    def next(self):
        self.state = (self.state + 0x9E3779B97F4A7C15) & MASK64
        z = self.state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & MASK64
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & MASK64
        return z ^ (z >> 31)


def special_colour(col, sel):
    if sel & 7 == 0:
        return 0xFFFFFFFF
    if sel & 7 == 1:
        return 0
    return col


def special_alpha(s, sel):
    if sel & 3 == 0:
        return s & 0x00FFFFFF
    if sel & 3 == 1:
        return s | 0xFF000000
    return s


def rule_case(number):
    rng = SplitMix64(number)
    r = rng.next()
    d, s = r & 0xFFFFFFFF, r >> 32
    r = rng.next()
    col, sel = r & 0xFFFFFFFF, (r >> 32) & 0xFF
    return d, special_alpha(s, sel >> 3), special_colour(col, sel)


def row_case(number):
    rng = SplitMix64(ROW_SEED_BASE + number)
    r = rng.next()
    n = 1 + (r & 0xFFFF) % 41
    col = special_colour((r >> 32) & 0xFFFFFFFF, (r >> 16) & 0xFF)
    d, s = [], []
    for _ in range(n):
        r = rng.next()
        d.append(r & 0xFFFFFFFF)
        s.append(special_alpha(r >> 32, (r >> 29) & 3))
    return col, d, s


def ch(p, i):
    return (p >> (8 * i)) & 0xFF


def pack(c):
    return c[0] | (c[1] << 8) | (c[2] << 16) | (c[3] << 24)


def blend_mmx_steps(d, s, col):
    m = [(ch(s, i) * ch(col, i)) >> 8 for i in range(4)]
    k = m[3]
    return pack([(ch(d, i) * (255 - k) + m[i] * k) >> 8 for i in range(4)])


def blend_mmx(d, s, col):
    return d if ch(s, 3) == 0 else blend_mmx_steps(d, s, col)


def blend_plain_k(d, s, col):
    if col == 0:
        return d, 0
    k = ch(col, 3) * ch(s, 3) // 255
    out = [(ch(d, i) * (255 - k) + (ch(col, i) * ch(s, i) // 255) * k) // 255 for i in range(3)]
    return pack(out + [min(ch(d, 3) + k, 255)]), k


def blend_plain(d, s, col):
    return blend_plain_k(d, s, col)[0]


def mul_colour(t, col):
    r, g, b = ch(col, 2), ch(col, 1), ch(col, 0)
    if r == g == b == 255:
        return t | 0xFF000000
    if r == g == b == 0:
        return 0xFF000000
    return pack([ch(t, 0) * b // 255, ch(t, 1) * g // 255, ch(t, 2) * r // 255, ch(t, 3)])


def add_blend(d, s, col):
    if col == 0:
        return d
    if col == 0xFFFFFFFF:
        k = ch(s, 3)
        m = [ch(s, i) for i in range(3)]
    else:
        k = ch(col, 3) * ch(s, 3) // 255
        m = [ch(col, i) * ch(s, i) // 255 for i in range(3)]
    if k == 0:
        return d
    return pack([min(ch(d, i) + k * m[i] // 255, 255) for i in range(3)] + [min(ch(d, 3) + k, 255)])


def xor_mmx(d, s, col):
    return d if ch(s, 3) == 0 else blend_mmx_steps(d, s, col) ^ 0x00FFFFFF


def xor_plain(d, s, col):
    return blend_plain(d, s, col) ^ 0x00FFFFFF


def one_blend(d, s, col):
    k = ch(s, 3) * ch(col, 3) // 255
    return pack([(ch(col, i) * k + ch(d, i) * (255 - k)) // 255 for i in range(3)] + [min(ch(d, 3) + k, 255)])


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def grey_level(s):
    return int(f32(0.11) * ch(s, 0) + f32(0.3) * ch(s, 2) + f32(0.59) * ch(s, 1))


def grey_blend(d, s, col):
    if col == 0:
        return d
    g = grey_level(s)
    k = ch(col, 3) * ch(s, 3) // 255
    return pack([((ch(col, i) * g // 255) * k + ch(d, i) * (255 - k)) // 255 for i in range(3)]
                + [min(ch(d, 3) + k, 255)])


def rect_blend_plain(d, s, col):
    if ch(s, 3) == 0:
        return d
    if col == 0xFFFFFFFF:
        m = [ch(s, i) for i in range(4)]
    elif col == 0:
        m = [0, 0, 0, 0]
    else:
        m = [ch(s, i) * ch(col, i) // 255 for i in range(4)]
    k = m[3]
    return pack([(ch(d, i) * (255 - k) + m[i] * k) // 255 for i in range(4)])


def rect_fast_mmx(d, s, col):
    return pack([(ch(s, i) * ch(col, i)) >> 8 for i in range(3)] + [255])


def rect_fast_plain(d, s, col):
    if ch(s, 3) == 0:
        return d
    if col == 0:
        return 0xFF000000
    return pack([ch(s, i) * ch(col, i) // 255 for i in range(3)] + [255])


def rect_blend_row_mmx(d, s, col):
    d = list(d)
    n = len(d)
    i = 0
    while i + 1 < n:
        if ch(s[i], 3) != 0 or ch(s[i + 1], 3) != 0:
            d[i] = blend_mmx_steps(d[i], s[i], col)
            d[i + 1] = blend_mmx_steps(d[i + 1], s[i + 1], col)
        i += 2
    if i < n:
        d[i] = blend_mmx(d[i], s[i], col)
    return d


def per_pixel(rule):
    return lambda d, s, col: [rule(a, b, col) for a, b in zip(d, s)]


PIXEL_RULES = [
    ("BlendMMX", blend_mmx),
    ("BlendPlain", blend_plain),
    ("MulColor", lambda d, s, col: mul_colour(s, col)),
    ("AddBlend", add_blend),
    ("XorBlendMMX", xor_mmx),
    ("XorBlendPlain", xor_plain),
    ("OneBlend", one_blend),
    ("GrayBlend", grey_blend),
    ("RectBlendPlain", rect_blend_plain),
    ("RectFastMMX", rect_fast_mmx),
    ("RectFastPlain", rect_fast_plain),
]

ROW_RULES = [
    ("RectBlendRowMMX", rect_blend_row_mmx),
    ("RectBlendRowPlain", per_pixel(rect_blend_plain)),
    ("RectFastRowMMX", per_pixel(rect_fast_mmx)),
    ("RectFastRowPlain", per_pixel(rect_fast_plain)),
]


def words(values):
    return struct.pack("<%dI" % len(values), *values)


def main(argv):
    if len(argv) == 3 and argv[1] == "--case":
        d, s, col = rule_case(int(argv[2]))
        print("d=%08X s=%08X col=%08X" % (d, s, col))
        for name, rule in PIXEL_RULES:
            print("%-16s %08X" % (name, rule(d, s, col)))
        return 0
    if len(argv) == 3 and argv[1] == "--row":
        col, d, s = row_case(int(argv[2]))
        print("col=%08X n=%d" % (col, len(d)))
        print("d=" + " ".join("%08X" % v for v in d))
        print("s=" + " ".join("%08X" % v for v in s))
        for name, rule in ROW_RULES:
            print("%-18s " % name + " ".join("%08X" % v for v in rule(d, s, col)))
        return 0
    cases = [rule_case(c) for c in range(RULE_CASES)]
    for name, rule in PIXEL_RULES:
        print("%-18s 0x%08X" % (name, zlib.crc32(words([rule(d, s, col) for d, s, col in cases]))))
    rows = [row_case(c) for c in range(ROW_CASES)]
    for name, rule in ROW_RULES:
        crc = 0
        for col, d, s in rows:
            crc = zlib.crc32(words(rule(d, s, col)), crc)
        print("%-18s 0x%08X" % (name, crc))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
