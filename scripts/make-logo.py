#!/usr/bin/env python3
"""Draws the square product logo shown on the Torvine row: resources/TorvineLogo.png.

Standard library only. The picture is a few shapes given as distance functions (a ring, a
bar and a curling stem with a leaf, which read as a T growing like a vine) over a diagonal
gradient, each edge antialiased from its distance.
Usage: scripts/make-logo.py [output.png]
"""
import math
import struct
import sys
import zlib
from pathlib import Path

SIZE = 256


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def coverage(distance):
    """Fraction of a pixel inside a shape, from its signed distance (negative inside)."""
    return min(1.0, max(0.0, 0.5 - distance))


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def stem_points():
    """The stem: straight down from the bar, then curling to the right near the bottom."""
    points = []
    for i in range(41):
        t = i / 40
        y = 92 + t * 110
        x = 128 + 22 * math.sin(t * math.pi * 1.2) * t
        points.append((x, y))
    return points


STEM = stem_points()


def stem_distance(x, y):
    return min(
        segment_distance(x, y, *STEM[i], *STEM[i + 1]) for i in range(len(STEM) - 1)
    )


def leaf_distance(x, y):
    # A leaf: the intersection of two discs, tilted up and to the left of the stem.
    cx, cy, angle = 104, 150, -0.7
    lx = (x - cx) * math.cos(angle) - (y - cy) * math.sin(angle)
    ly = (x - cx) * math.sin(angle) + (y - cy) * math.cos(angle)
    r, offset = 26, 17
    return max(math.hypot(lx, ly - offset) - r, math.hypot(lx, ly + offset) - r)


def pixel(x, y):
    top_left, bottom_right = (16, 72, 70), (38, 18, 74)
    colour = mix(top_left, bottom_right, (x + y) / (2 * SIZE))

    # A soft light in the upper left.
    light = max(0.0, 1 - math.hypot(x - 70, y - 60) / 150)
    colour = mix(colour, (90, 200, 170), 0.35 * light * light)

    ring = abs(math.hypot(x - 128, y - 128) - 100) - 6
    colour = mix(colour, (250, 196, 92), coverage(ring))

    bar = segment_distance(x, y, 76, 86, 180, 86) - 13
    stem = stem_distance(x, y) - 11
    leaf = leaf_distance(x, y)
    ink = (246, 240, 226)
    colour = mix(colour, (120, 220, 150), coverage(leaf))
    colour = mix(colour, ink, coverage(min(bar, stem)))
    return colour


def png(width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    raw = b"".join(b"\x00" + bytes(row) for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (
        b"\x89PNG\r\n\x1a\n"
        + chunk(b"IHDR", header)
        + chunk(b"IDAT", zlib.compress(raw, 9))
        + chunk(b"IEND", b"")
    )


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else (
        Path(__file__).resolve().parent.parent / "resources" / "TorvineLogo.png")
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            r, g, b = pixel(x + 0.5, y + 0.5)
            row += [round(r), round(g), round(b)]
        rows.append(row)
    out.write_bytes(png(SIZE, SIZE, rows))


if __name__ == "__main__":
    main()
