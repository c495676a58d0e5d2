#!/usr/bin/env python3
"""Draws Velmora's desktop icon: a hopping ball over three platforms on the neon map's night sky.

    tools/velmora_icon.py OUT.png [SIZE]

Plain Python (zlib for the PNG), every pixel sampled 4x4 so the edges are smooth; the same file
on every build.
"""

import math
import struct
import sys
import zlib


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(len(a)))


def over(dst, src, alpha):
    """src (rgb) with alpha over dst (rgba, premultiplied-free)."""
    r, g, b, a = dst
    out_a = alpha + a * (1.0 - alpha)
    if out_a <= 0.0:
        return (0.0, 0.0, 0.0, 0.0)
    k = a * (1.0 - alpha)
    return (tuple((src[i] * alpha + (r, g, b)[i] * k) / out_a for i in range(3)) + (out_a,))


def in_round_rect(x, y, x0, y0, x1, y1, radius):
    cx = min(max(x, x0 + radius), x1 - radius)
    cy = min(max(y, y0 + radius), y1 - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius


SKY_TOP = (0.165, 0.102, 0.369)
SKY_LOW = (0.878, 0.322, 0.478)
PLATFORM = (0.369, 0.949, 0.878)
BALL_LIGHT = (1.0, 0.957, 0.839)
BALL = (0.969, 0.420, 0.290)
TRAIL = (1.0, 0.839, 0.220)
PLATFORMS = [(34, 178, 90, 194, 1.0), (100, 196, 156, 212, 0.85), (166, 170, 222, 186, 0.7)]


def sample(x, y):
    """The icon's colour at (x, y) on a 256 by 256 canvas, as rgba."""
    c = (0.0, 0.0, 0.0, 0.0)
    if not in_round_rect(x, y, 8, 8, 248, 248, 48):
        return c
    c = mix(SKY_TOP, SKY_LOW, (y - 8) / 240.0) + (1.0,)
    # The hop's dotted arc from the first platform over the ball to the last.
    for i in range(18):
        t = i / 17.0
        px = 58 + 138 * t
        py = 150 - 150 * math.sin(math.pi * t) * 0.55 + (t - 0.5) * 0
        if (x - px) ** 2 + (y - py) ** 2 <= 3.5 ** 2:
            c = over(c, TRAIL, 1.0)
    for x0, y0, x1, y1, a in PLATFORMS:
        if in_round_rect(x, y, x0, y0, x1, y1, 8):
            c = over(c, PLATFORM, a)
    if ((x - 128) / 22.0) ** 2 + ((y - 192) / 5.0) ** 2 <= 1.0:
        c = over(c, (0.0, 0.0, 0.0), 0.25)
    d = math.hypot(x - 128, y - 136)
    if d <= 30:
        t = min(1.0, math.hypot(x - 117, y - 125) / 42.0)
        c = over(c, mix(BALL_LIGHT, BALL, t), 1.0)
    return c


def draw(size):
    rows = []
    step = 256.0 / size
    offsets = [(i + 0.5) / 4.0 for i in range(4)]
    for py in range(size):
        row = bytearray([0])  # no filter
        for px in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for oy in offsets:
                for ox in offsets:
                    r, g, b, a = sample((px + ox) * step, (py + oy) * step)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            a = acc[3] / 16.0
            rgb = [acc[i] / acc[3] if acc[3] > 0 else 0.0 for i in range(3)]
            row += bytes(int(round(max(0.0, min(1.0, v)) * 255)) for v in rgb + [a])
        rows.append(bytes(row))
    return b"".join(rows)


def png(size, pixels):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(pixels, 9)) + chunk(b"IEND", b""))


def main():
    if len(sys.argv) not in (2, 3):
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    size = int(sys.argv[2]) if len(sys.argv) == 3 else 256
    with open(sys.argv[1], "wb") as f:
        f.write(png(size, draw(size)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
