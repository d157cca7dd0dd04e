#!/usr/bin/env python3
"""Draws the pictures the content names (icons, mission pictures, the splash logo, the outfit and
ground surfaces) as small PNGs in content/textures/. Run once after changing a picture here; the files are committed.

`make_icons.py --app-icon FOLDER NAME` draws the game's application icon instead, as the build
does: FOLDER/<size>x<size>/apps/NAME.png for each size an icon theme has (16 to 512) and
FOLDER/scalable/apps/NAME.svg, both from the one drawing below."""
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


# The application icon: a road running to the horizon inside a ring, on a dusk-coloured tile. Each
# part is given once, in units of the icon's side (0 to 1), and drawn both as pixels and as SVG.
APP_ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256, 512)
TILE = (0.04, 0.04, 0.96, 0.96, 0.16)  # left, top, right, bottom, corner radius
TILE_TOP, TILE_BOTTOM = (0.98, 0.62, 0.25), (0.55, 0.18, 0.36)
RING = (0.5, 0.5, 0.36, 0.05)  # centre x, y, radius, width
RING_COLOUR, INSIDE_COLOUR = (0.97, 0.96, 0.92), (0.10, 0.12, 0.22)
ROAD = ((0.485, 0.40), (0.515, 0.40), (0.72, 0.90), (0.28, 0.90))  # clipped by the ring's inside
ROAD_COLOUR = (0.33, 0.33, 0.37)
HORIZON = 0.40  # the sky above it is lighter
SKY_COLOUR = (0.20, 0.24, 0.42)
DASHES = ((0.42, 0.47), (0.55, 0.62), (0.70, 0.80))  # the centre line: top and bottom of each dash
DASH_COLOUR = (1.0, 0.85, 0.2)


def dash_width(y):
    return 0.006 + (y - ROAD[0][1]) * 0.05


def polygon_distance(x, y, points):
    """Signed distance (negative inside) to a convex polygon given clockwise on screen."""
    d = -1e9
    for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
        ex, ey = bx - ax, by - ay
        length = math.hypot(ex, ey)
        d = max(d, ((x - ax) * ey - (y - ay) * ex) / length)
    return d


def dash_polygon(top, bottom):
    return ((0.5 - dash_width(top), top), (0.5 + dash_width(top), top),
            (0.5 + dash_width(bottom), bottom), (0.5 - dash_width(bottom), bottom))


def app_icon(size):
    px = 1.0 / size
    left, top, right, bottom, radius = TILE
    cx, cy, r, ring_width = RING

    def over(colour, base, a):
        return tuple(colour[i] * a + base[i] * (1 - a) for i in range(3))

    def pixel(x, y):
        u, v = x * px, y * px
        t = (v - top) / (bottom - top)
        col = tuple(TILE_TOP[i] * (1 - t) + TILE_BOTTOM[i] * t for i in range(3))
        tile = cover(box(u, v, 0.5, 0.5, (right - left) / 2, (bottom - top) / 2, radius) / px)
        inside = circle(u, v, cx, cy, r)
        col = over(SKY_COLOUR if v < HORIZON else INSIDE_COLOUR, col, cover(inside / px))
        col = over(ROAD_COLOUR, col, cover(max(polygon_distance(u, v, ROAD), inside) / px))
        for dash in DASHES:
            col = over(DASH_COLOUR, col, cover(max(polygon_distance(u, v, dash_polygon(*dash)), inside) / px))
        col = over(RING_COLOUR, col, cover((abs(inside) - ring_width / 2) / px))
        return (col[0], col[1], col[2], tile)

    return pixel


def app_icon_svg():
    def rgb(c):
        return "#%02x%02x%02x" % tuple(int(round(k * 255)) for k in c)

    def points(poly):
        return " ".join("%g,%g" % (x * 512, y * 512) for x, y in poly)

    left, top, right, bottom, radius = TILE
    cx, cy, r, ring_width = RING
    s = lambda k: "%g" % (k * 512)
    dashes = "".join('    <polygon points="%s" fill="%s"/>\n' % (points(dash_polygon(*d)), rgb(DASH_COLOUR))
                     for d in DASHES)
    return f"""<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="512" height="512" viewBox="0 0 512 512">
  <defs>
    <linearGradient id="dusk" x1="0" y1="{s(top)}" x2="0" y2="{s(bottom)}" gradientUnits="userSpaceOnUse">
      <stop offset="0" stop-color="{rgb(TILE_TOP)}"/>
      <stop offset="1" stop-color="{rgb(TILE_BOTTOM)}"/>
    </linearGradient>
    <clipPath id="inside"><circle cx="{s(cx)}" cy="{s(cy)}" r="{s(r)}"/></clipPath>
  </defs>
  <rect x="{s(left)}" y="{s(top)}" width="{s(right - left)}" height="{s(bottom - top)}" rx="{s(radius)}" fill="url(#dusk)"/>
  <g clip-path="url(#inside)">
    <rect x="0" y="0" width="512" height="512" fill="{rgb(INSIDE_COLOUR)}"/>
    <rect x="0" y="0" width="512" height="{s(HORIZON)}" fill="{rgb(SKY_COLOUR)}"/>
    <polygon points="{points(ROAD)}" fill="{rgb(ROAD_COLOUR)}"/>
{dashes}  </g>
  <circle cx="{s(cx)}" cy="{s(cy)}" r="{s(r)}" fill="none" stroke="{rgb(RING_COLOUR)}" stroke-width="{s(ring_width)}"/>
</svg>
"""


def write_app_icon(folder, name):
    for size in APP_ICON_SIZES:
        apps = os.path.join(folder, "%dx%d" % (size, size), "apps")
        os.makedirs(apps, exist_ok=True)
        png(os.path.join(apps, name + ".png"), size, size, app_icon(size))
    scalable = os.path.join(folder, "scalable", "apps")
    os.makedirs(scalable, exist_ok=True)
    with open(os.path.join(scalable, name + ".svg"), "w") as f:
        f.write(app_icon_svg())


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "--app-icon":
        write_app_icon(sys.argv[2], sys.argv[3])
        return 0
    if len(sys.argv) != 1:
        print(__doc__, file=sys.stderr)
        return 2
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
