#!/usr/bin/env python3
"""Draws the UI pictures the content names (icons, mission pictures, the splash logo) as small PNGs
in content/textures/. Run once after changing a picture here; the files are committed."""
import math
import os
import struct
import sys
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "textures")


def png(path, w, h, pixel):
    rows = bytearray()
    for y in range(h):
        rows.append(0)
        for x in range(w):
            r, g, b, a = pixel(x + 0.5, y + 0.5)
            rows += bytes((int(r * 255), int(g * 255), int(b * 255), int(a * 255)))

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def cover(d):
    """Coverage of a signed distance (pixels): 1 inside, 0 outside, smooth over one pixel."""
    return max(0.0, min(1.0, 0.5 - d))


def box(x, y, cx, cy, hw, hh, r=0.0):
    qx, qy = abs(x - cx) - hw + r, abs(y - cy) - hh + r
    return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r


def circle(x, y, cx, cy, r):
    return math.hypot(x - cx, y - cy) - r


def white(a):
    return (1, 1, 1, a)


def pause(x, y):
    return white(cover(min(box(x, y, 22, 32, 7, 20, 2), box(x, y, 42, 32, 7, 20, 2))))


def lock(x, y):
    shackle = abs(circle(x, y, 32, 26, 12)) - 4
    if y > 26:
        shackle = 99
    body = box(x, y, 32, 42, 18, 14, 3)
    hole = min(circle(x, y, 32, 40, 4), box(x, y, 32, 46, 2, 5))
    a = max(cover(shackle), cover(body))
    if cover(hole) > 0.5 and cover(body) > 0.5:
        return (0.25, 0.25, 0.25, 1)
    return (0.95, 0.8, 0.3, a)


def sound(x, y):
    speaker = min(box(x, y, 16, 32, 6, 8), max(box(x, y, 26, 32, 8, 18), abs(y - 32) - (x - 18) * 1.1 - 6))
    waves = min(abs(circle(x, y, 26, 32, 14)) - 2, abs(circle(x, y, 26, 32, 22)) - 2)
    if x < 34 or abs(y - 32) > (x - 26) * 1.2:
        waves = 99
    return white(max(cover(speaker), cover(waves)))


def music(x, y):
    heads = min(circle(x, y, 20, 46, 7), circle(x, y, 44, 40, 7))
    stems = min(box(x, y, 26, 28, 2, 18), box(x, y, 50, 22, 2, 18))
    beam = max(abs((y - 10) - (x - 26) * -0.25) - 4, abs(x - 38) - 13)
    return white(max(cover(heads), cover(stems), cover(beam)))


def mission(k):
    hue = (k * 0.37) % 1.0

    def hsv(h, s, v):
        i = int(h * 6) % 6
        f = h * 6 - int(h * 6)
        p, q, t = v * (1 - s), v * (1 - f * s), v * (1 - (1 - f) * s)
        return [(v, t, p), (q, v, p), (p, v, t), (p, q, v), (t, p, v), (v, p, q)][i]

    def pixel(x, y):
        # A dusk sky of the mission's hue over a skyline; towers differ per mission.
        sky = hsv(hue, 0.5, 0.35 + 0.45 * (1 - y / 96))
        sun = cover(circle(x, y, 40 + 8 * k % 90, 34, 10))
        col = [sky[i] * (1 - sun) + (1, 0.9, 0.6)[i] * sun for i in range(3)]
        tower = 96
        for t in range(8):
            cx = 8 + t * 18 + (k * 7 + t * 5) % 9
            top = 40 + ((k * 13 + t * 29) % 36)
            if abs(x - cx) < 7:
                tower = min(tower, top)
        if y > tower:
            lit = (int(x) // 3 + int(y) // 4 + k) % 7 == 0
            col = (0.95, 0.85, 0.4) if lit else (0.08, 0.08, 0.12)
        return (col[0], col[1], col[2], 1)

    return pixel


def logo(x, y):
    # A road vanishing to the horizon in a ring.
    ring = abs(circle(x, y, 64, 64, 54)) - 5
    road = max(abs(x - 64) - (y - 40) * 0.45 - 2, 40 - y, y - 104)
    dash = max(abs(x - 64) - 2, abs(((y - 40) % 14) - 7) - 4, 44 - y, y - 104)
    inner = circle(x, y, 64, 64, 49)
    if cover(dash) > 0.5 and cover(road) > 0.5:
        return (1, 0.85, 0.2, 1)
    if cover(road) > 0.5 and inner < 0:
        return (0.25, 0.25, 0.28, 1)
    a = max(cover(ring), cover(inner) * 0.0)
    return (0.9, 0.25, 0.2, a) if a > 0 else ((0.1, 0.12, 0.2, 1) if inner < 0 else (0, 0, 0, 0))


def main():
    os.makedirs(OUT, exist_ok=True)
    png(os.path.join(OUT, "pause_icon.png"), 64, 64, pause)
    png(os.path.join(OUT, "lock.png"), 64, 64, lock)
    png(os.path.join(OUT, "sound_icon.png"), 64, 64, sound)
    png(os.path.join(OUT, "music_icon.png"), 64, 64, music)
    png(os.path.join(OUT, "splash_logo.png"), 128, 128, logo)
    for k in range(1, 16):
        png(os.path.join(OUT, "mission%d.png" % k), 160, 96, mission(k))
    return 0


if __name__ == "__main__":
    sys.exit(main())
