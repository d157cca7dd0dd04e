#!/usr/bin/env python3
"""Draws the pictures the content names (icons, mission pictures, the splash logo, the outfit and
ground surfaces) as small PNGs in content/textures/. Run once after changing a picture here; the files are committed."""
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


def dial(x, y):
    # A speedometer face: a dark disc, a light rim and ticks over the upper three quarters.
    d = circle(x, y, 64, 64, 60)
    if d > 0.5:
        return (0, 0, 0, 0)
    a = math.degrees(math.atan2(64 - y, x - 64))
    r = math.hypot(x - 64, y - 64)
    on_arc = a >= -45 or a <= -135
    tick = on_arc and 46 < r < 56 and abs((a + 360) % 15 - 7.5) > 6.3
    rim = abs(r - 58) < 2
    c = (0.95, 0.95, 0.95) if (tick or rim) else (0.08, 0.08, 0.1)
    return (c[0], c[1], c[2], cover(d))


def needle(x, y):
    return white(cover(box(x, y, 8, 64, 3, 60, 2)))


def disc(x, y):
    return white(cover(circle(x, y, 64, 64, 62)))


def city_map(x, y):
    # Blocks between a grid of streets, a main road down the middle and a park.
    street = min(abs(((x + 16) % 64) - 32) - 3, abs(((y + 16) % 64) - 32) - 3)
    main = abs(x - 256) - 8
    if main < 0:
        return (0.3, 0.3, 0.32, 1)
    if street < 0:
        return (0.45, 0.45, 0.47, 1)
    if 320 < x < 440 and 80 < y < 200:
        return (0.3, 0.55, 0.3, 1)
    shade = 0.6 + 0.08 * ((int(x) // 64 * 7 + int(y) // 64 * 3) % 4)
    return (shade, shade * 0.95, shade * 0.88, 1)


def arrow(x, y):
    # Pointing up (forward on the map).
    inside = y > 8 and y < 56 and abs(x - 32) < (y - 8) * 0.5 and not (y > 44 and abs(x - 32) < (y - 44) * 1.2)
    return white(1.0 if inside else 0.0)


def car(x, y):
    body = box(x, y, 32, 32, 12, 24, 5)
    glass = box(x, y, 32, 24, 8, 5, 2)
    if cover(glass) > 0.5:
        return (0.2, 0.2, 0.2, 1)
    return white(cover(body))


def bike(x, y):
    wheels = min(abs(circle(x, y, 32, 14, 8)) - 2, abs(circle(x, y, 32, 50, 8)) - 2)
    frame = box(x, y, 32, 32, 3, 16)
    bar = box(x, y, 32, 22, 12, 2)
    return white(max(cover(wheels), cover(frame), cover(bar)))


def target(x, y):
    ring = abs(circle(x, y, 32, 32, 20)) - 3
    cross = min(box(x, y, 32, 32, 2, 28), box(x, y, 32, 32, 28, 2))
    dot = circle(x, y, 32, 32, 4)
    hole = circle(x, y, 32, 32, 9)
    a = max(cover(ring), cover(dot), cover(cross) * (1.0 if hole > 0 else 0.0))
    return white(a)


def frame(x, y):
    outer = box(x, y, 64, 64, 62, 62, 10)
    inner = box(x, y, 64, 64, 54, 54, 6)
    return white(max(0.0, cover(outer) - cover(inner)) + 0.15 * cover(inner))


def cloth(base, pattern):
    """A 64x64 surface texture: a base colour with a light pattern (stripes, weave, spots, stones)."""

    def pixel(x, y):
        r, g, b = base
        if pattern == "strands":
            k = 0.85 + 0.15 * math.sin(x * 1.3 + math.sin(y * 0.2) * 3)
        elif pattern == "weave":
            k = 0.9 + 0.1 * ((int(x) + int(y)) % 4 < 2)
        elif pattern == "stripes":
            k = 0.8 + 0.2 * ((int(y) // 8) % 2)
        elif pattern == "spots":
            k = 1.15 if (int(x) // 8 + int(y) // 8) % 3 == 0 else 0.95
        elif pattern == "stones":
            cx, cy = (int(x) // 16) * 16 + 8 + 4 * ((int(y) // 16) % 2), (int(y) // 16) * 16 + 8
            d = max(abs(x - cx), abs(y - cy))
            k = 0.55 if d > 6.5 else 0.9 + 0.1 * math.sin(cx * 7 + cy * 3)
        else:
            k = 1.0
        return (min(1, r * k), min(1, g * k), min(1, b * k), 1)

    return pixel


SURFACES = {
    "hair_short": ((0.25, 0.17, 0.1), "strands"),
    "hair_mohawk": ((0.8, 0.15, 0.2), "strands"),
    "hair_long": ((0.85, 0.7, 0.35), "strands"),
    "shirt_tee": ((0.9, 0.9, 0.88), "weave"),
    "shirt_hoodie": ((0.25, 0.3, 0.45), "weave"),
    "shirt_leather": ((0.2, 0.15, 0.12), "spots"),
    "jeans_blue": ((0.25, 0.35, 0.6), "weave"),
    "jeans_black": ((0.15, 0.15, 0.17), "weave"),
    "jeans_camo": ((0.35, 0.4, 0.25), "spots"),
    "shoes_sneakers": ((0.95, 0.95, 0.95), "stripes"),
    "shoes_boots": ((0.35, 0.22, 0.12), "plain"),
    "shoes_gold": ((0.95, 0.78, 0.25), "stripes"),
    "cobble_stone_tex": ((0.6, 0.58, 0.55), "stones"),
}


def main():
    os.makedirs(OUT, exist_ok=True)
    png(os.path.join(OUT, "pause_icon.png"), 64, 64, pause)
    png(os.path.join(OUT, "lock.png"), 64, 64, lock)
    png(os.path.join(OUT, "sound_icon.png"), 64, 64, sound)
    png(os.path.join(OUT, "music_icon.png"), 64, 64, music)
    png(os.path.join(OUT, "splash_logo.png"), 128, 128, logo)
    png(os.path.join(OUT, "tachometer_dial.png"), 128, 128, dial)
    png(os.path.join(OUT, "tachometer_needle.png"), 16, 128, needle)
    png(os.path.join(OUT, "minimap_mask.png"), 128, 128, disc)
    png(os.path.join(OUT, "city_map.png"), 512, 512, city_map)
    png(os.path.join(OUT, "player_arrow.png"), 64, 64, arrow)
    png(os.path.join(OUT, "car_icon.png"), 64, 64, car)
    png(os.path.join(OUT, "bike_icon.png"), 64, 64, bike)
    png(os.path.join(OUT, "target_icon.png"), 64, 64, target)
    png(os.path.join(OUT, "big_map_frame.png"), 128, 128, frame)
    for name, (base, pattern) in SURFACES.items():
        png(os.path.join(OUT, name + ".png"), 64, 64, cloth(base, pattern))
    for k in range(1, 16):
        png(os.path.join(OUT, "mission%d.png" % k), 160, 96, mission(k))
    return 0


if __name__ == "__main__":
    sys.exit(main())
