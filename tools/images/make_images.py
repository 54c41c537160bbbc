#!/usr/bin/env python3
"""Draws the start screen's background picture, assets/images/img_homescreenimage.png: a night
sky over a turtle-shell grid of hexagons, with a small mesh of glowing devices and the links
between them.

Run from anywhere: python3 tools/images/make_images.py (with Debian's imaging library,
python3-pil), and commit what it writes. The picture is the same on every run."""

import math
import os
import random

from PIL import Image, ImageChops, ImageDraw, ImageFilter

# The picture at its size on screen; drawn at SS times that and scaled down for smooth edges.
W, H, SS = 720, 1296, 2
# Written at this share of the drawing's size: enough for the tallest window (1090).
OUT_SCALE = 0.84
OUT = os.path.join(os.path.dirname(__file__), "..", "..", "assets", "images", "img_homescreenimage.png")

AMBER = (255, 189, 89)
TEAL = (73, 197, 195)
SKY = (87, 181, 247)
VIOLET = (123, 97, 255)


def s(v):
    return int(round(v * SS))


def vertical_gradient(size, stops):
    """A top-to-bottom gradient through (position, colour) stops."""
    w, h = size
    column = Image.new("RGB", (1, h))
    px = column.load()
    for y in range(h):
        t = y / (h - 1)
        for (p0, c0), (p1, c1) in zip(stops, stops[1:]):
            if p0 <= t <= p1:
                f = (t - p0) / (p1 - p0) if p1 > p0 else 0
                f = f * f * (3 - 2 * f)
                px[0, y] = tuple(int(a + (b - a) * f) for a, b in zip(c0, c1))
                break
    return column.resize((w, h))


def glow(size, spots, blur):
    """Soft coloured lights: (x, y, radius, colour, strength) ellipses blurred together."""
    layer = Image.new("RGB", size, (0, 0, 0))
    d = ImageDraw.Draw(layer)
    for x, y, r, colour, k in spots:
        c = tuple(int(v * k) for v in colour)
        d.ellipse([s(x - r), s(y - r), s(x + r), s(y + r)], fill=c)
    return layer.filter(ImageFilter.GaussianBlur(s(blur)))


def hexagon(cx, cy, r):
    return [(cx + r * math.cos(math.radians(60 * i + 30)), cy + r * math.sin(math.radians(60 * i + 30))) for i in range(6)]


def shell_grid(size, centre, radius, cell):
    """The turtle-shell motif: hexagon outlines that fade out away from a dome's centre."""
    layer = Image.new("L", size, 0)
    d = ImageDraw.Draw(layer)
    dx, dy = cell * math.sqrt(3), cell * 1.5
    rows = int(H / dy) + 3
    cols = int(W / dx) + 3
    for row in range(-1, rows):
        for col in range(-1, cols):
            cx = col * dx + (dx / 2 if row % 2 else 0)
            cy = row * dy
            dist = math.hypot(cx - centre[0], (cy - centre[1]) * 1.2) / radius
            if dist >= 1:
                continue
            a = int(90 * (1 - dist) ** 1.6)
            pts = [(s(x), s(y)) for x, y in hexagon(cx, cy, cell * 0.94)]
            d.line(pts + pts[:1], fill=a, width=s(1.4), joint="curve")
    return layer


def mesh(rng):
    """Device positions and the links between near neighbours."""
    nodes = [
        (470, 290, 15, AMBER), (610, 205, 9, TEAL), (560, 430, 11, SKY), (360, 395, 8, TEAL),
        (650, 360, 7, AMBER), (420, 540, 10, VIOLET), (655, 560, 9, TEAL), (265, 520, 7, SKY),
        (540, 660, 8, AMBER), (330, 700, 6, TEAL), (600, 800, 7, SKY), (195, 640, 5, VIOLET),
        (455, 830, 6, TEAL), (690, 705, 5, AMBER), (275, 285, 5, SKY), (540, 120, 5, TEAL),
    ]
    links = set()
    for i, (x1, y1, *_rest) in enumerate(nodes):
        near = sorted(range(len(nodes)), key=lambda j: math.hypot(nodes[j][0] - x1, nodes[j][1] - y1))
        for j in near[1:4]:
            if math.hypot(nodes[j][0] - x1, nodes[j][1] - y1) < 230:
                links.add((min(i, j), max(i, j)))
    return nodes, sorted(links)


def main():
    rng = random.Random(20260105)
    size = (s(W), s(H))

    picture = vertical_gradient(size, [(0.0, (25, 19, 46)), (0.42, (31, 33, 70)), (0.75, (22, 28, 56)), (1.0, (16, 23, 42))])
    lights = glow(size, [
        (640, 180, 240, AMBER, 0.34), (90, 520, 260, TEAL, 0.22), (500, 620, 300, VIOLET, 0.30),
        (360, 1080, 360, SKY, 0.18), (720, 900, 200, AMBER, 0.16),
    ], 110)
    picture = ImageChops.add(picture, lights)

    # Stars, thinning out towards the bottom.
    stars = Image.new("L", size, 0)
    d = ImageDraw.Draw(stars)
    for _ in range(260):
        x, y = rng.uniform(0, W), rng.uniform(0, H) ** 1.35 / H ** 0.35
        r = rng.choice([0.6, 0.8, 1.0, 1.3, 1.8])
        d.ellipse([s(x - r), s(y - r), s(x + r), s(y + r)], fill=int(rng.uniform(70, 220) * (1 - y / H * 0.7)))
    picture.paste((235, 232, 255), (0, 0), stars)

    grid = shell_grid(size, (520, 470), 560, 46)
    picture.paste((190, 200, 240), (0, 0), grid)

    nodes, links = mesh(rng)
    # The links: a blurred glow under a fine line; the nodes: halo, disc and a bright core.
    halo = Image.new("RGB", size, (0, 0, 0))
    hd = ImageDraw.Draw(halo)
    lines = Image.new("L", size, 0)
    ld = ImageDraw.Draw(lines)
    for i, j in links:
        (x1, y1, _r1, c1), (x2, y2, _r2, _c2) = nodes[i], nodes[j]
        hd.line([(s(x1), s(y1)), (s(x2), s(y2))], fill=tuple(int(v * 0.35) for v in c1), width=s(5))
        ld.line([(s(x1), s(y1)), (s(x2), s(y2))], fill=150, width=s(1.6))
    for x, y, r, c in nodes:
        hd.ellipse([s(x - r * 3.2), s(y - r * 3.2), s(x + r * 3.2), s(y + r * 3.2)], fill=tuple(int(v * 0.42) for v in c))
    picture = ImageChops.add(picture, halo.filter(ImageFilter.GaussianBlur(s(14))))
    picture.paste((200, 225, 255), (0, 0), lines)

    # Packets on their way along some of the links.
    d = ImageDraw.Draw(picture)
    for i, j in links[::3]:
        (x1, y1, _r1, c1), (x2, y2, *_r2) = nodes[i], nodes[j]
        t = rng.uniform(0.3, 0.7)
        x, y = x1 + (x2 - x1) * t, y1 + (y2 - y1) * t
        d.ellipse([s(x - 2.4), s(y - 2.4), s(x + 2.4), s(y + 2.4)], fill=tuple(min(255, v + 60) for v in c1))
    for x, y, r, c in nodes:
        d.ellipse([s(x - r * 1.6), s(y - r * 1.6), s(x + r * 1.6), s(y + r * 1.6)], outline=c, width=s(1.5))
        d.ellipse([s(x - r), s(y - r), s(x + r), s(y + r)], fill=c)
        d.ellipse([s(x - r * 0.45), s(y - r * 0.45), s(x + r * 0.45), s(y + r * 0.45)], fill=(255, 255, 255))

    # Darker at the top left, where the welcome title stands.
    shade = Image.new("L", size, 0)
    ImageDraw.Draw(shade).ellipse([s(-260), s(-220), s(430), s(330)], fill=150)
    picture.paste((14, 11, 28), (0, 0), shade.filter(ImageFilter.GaussianBlur(s(90))))

    size = (round(W * OUT_SCALE), round(H * OUT_SCALE))
    picture = picture.resize(size, Image.LANCZOS)
    # A fine grain keeps the wide gradients from banding.
    noise = Image.effect_noise(size, 2.0).convert("RGB")
    picture = ImageChops.add(picture, noise, scale=1.0, offset=-128)
    picture.save(os.path.normpath(OUT), optimize=True)
    print(os.path.normpath(OUT))


if __name__ == "__main__":
    main()
