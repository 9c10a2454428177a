#!/usr/bin/env python3
"""Draws the four window icons (32 x 32 and 16 x 16, 16 colours) as indexed PNGs.

Run from the repository root: python3 tools/make_icons.py
"""
import math
import struct
import zlib
from pathlib import Path

# The classic 16-colour palette; index 0 (black) is the transparent background.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
    (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
    (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, MAROON, GREEN, OLIVE, NAVY, PURPLE, TEAL, SILVER, GREY, RED, LIME, YELLOW, BLUE, FUCHSIA, AQUA, WHITE = range(16)


def png(pixels, size):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b""
    for y in range(size):
        row = pixels[y]
        packed = bytes((row[x] << 4) | row[x + 1] for x in range(0, size, 2))
        raw += b"\x00" + packed
    header = struct.pack(">IIBBBBB", size, size, 4, 3, 0, 0, 0)
    plte = b"".join(struct.pack("BBB", *c) for c in PALETTE)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"PLTE", plte)
            + chunk(b"tRNS", b"\x00") + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def in_rounded_square(u, v, r=0.18):
    # u, v in 0..1
    du = max(abs(u - 0.5) - (0.5 - r), 0)
    dv = max(abs(v - 0.5) - (0.5 - r), 0)
    return du * du + dv * dv <= r * r


def dist_to_segment(u, v, a, b):
    ax, ay = a
    bx, by = b
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((u - ax) * dx + (v - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(u - (ax + t * dx), v - (ay + t * dy))


def menu(u, v):
    if not in_rounded_square(u, v):
        return None
    d = math.hypot(u - 0.5, v - 0.46)
    if 0.2 <= d <= 0.3 or dist_to_segment(u, v, (0.58, 0.58), (0.78, 0.8)) < 0.06:
        return YELLOW
    return NAVY


def warrior(u, v):
    if not in_rounded_square(u, v):
        return None
    if dist_to_segment(u, v, (0.25, 0.75), (0.8, 0.2)) < 0.06:
        return WHITE if u + v < 1.0 or dist_to_segment(u, v, (0.25, 0.75), (0.8, 0.2)) < 0.03 else SILVER
    if dist_to_segment(u, v, (0.2, 0.6), (0.4, 0.8)) < 0.05:
        return YELLOW
    if dist_to_segment(u, v, (0.14, 0.86), (0.3, 0.7)) < 0.05:
        return OLIVE
    return MAROON


def star(u, v, cx, cy, r_out, r_in):
    a = math.atan2(v - cy, u - cx)
    d = math.hypot(u - cx, v - cy)
    k = (a + math.pi / 2) % (2 * math.pi / 5) / (2 * math.pi / 5)
    edge = r_in + (r_out - r_in) * abs(1 - 2 * k)
    return d <= edge


def mage(u, v):
    if not in_rounded_square(u, v):
        return None
    if star(u, v, 0.5, 0.45, 0.34, 0.14):
        return YELLOW
    if dist_to_segment(u, v, (0.5, 0.62), (0.5, 0.9)) < 0.05:
        return AQUA
    return PURPLE


def seyan(u, v):
    if not in_rounded_square(u, v):
        return None
    inside_shield = abs(u - 0.5) <= 0.32 * (1 - max(0, v - 0.5) * 1.6) and 0.14 <= v <= 0.88
    if inside_shield:
        if abs(u - 0.5) < 0.04 or abs(v - 0.42) < 0.04:
            return YELLOW
        return BLUE if (u < 0.5) == (v < 0.42) else RED
    return TEAL


def draw(shape, size):
    pixels = []
    for y in range(size):
        row = []
        for x in range(size):
            c = shape((x + 0.5) / size, (y + 0.5) / size)
            row.append(BLACK if c is None else c)
        pixels.append(row)
    return pixels


def main():
    out = Path("src/ui/sheets/icons")
    out.mkdir(parents=True, exist_ok=True)
    for name, shape in (("menu", menu), ("warr", warrior), ("mage", mage), ("seyan", seyan)):
        for size in (32, 16):
            (out / f"{name}-{size}.png").write_bytes(png(draw(shape, size), size))


if __name__ == "__main__":
    main()
