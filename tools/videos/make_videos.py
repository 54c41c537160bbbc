#!/usr/bin/env python3
"""Writes the help videos into assets/videos (H.264 in MP4, a few seconds each) and their SRT
subtitles into assets/subtitles/<language>/. The frames are drawn here (the turtle and the mesh
of devices of the application's own artwork, as flat shapes) and encoded with GStreamer
(x264enc, mp4mux; the packages are in scripts/setup).

Run from anywhere: python3 tools/videos/make_videos.py
"""

import math
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from subtitles import SUBTITLES, write_subtitles  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")
W, H, FPS = 640, 360, 15

NAVY = (0x10, 0x17, 0x2A)
CARD = (0x1D, 0x20, 0x31)
TEAL = (0x49, 0xC5, 0xC3)
AMBER = (0xFF, 0xBD, 0x59)
SHELL = (0x2E, 0x8B, 0x6F)
SKIN = (0x9B, 0xD7, 0x7E)
WHITE = (0xF1, 0xF0, 0xF1)
RED = (0xDE, 0x37, 0x45)


def mix(a, b, t):
    return tuple(int(a[i] + (b[i] - a[i]) * t) for i in range(3))


def ease(t):
    t = min(1.0, max(0.0, t))
    return t * t * (3 - 2 * t)


class Frame:
    """An RGB frame drawn with horizontal spans, fast enough in plain Python."""

    _background = None

    def __init__(self):
        if Frame._background is None:
            rows = bytearray()
            for y in range(H):
                rows += bytes(mix(NAVY, CARD, y / (H - 1))) * W
            Frame._background = bytes(rows)
        self.px = bytearray(Frame._background)

    def span(self, y, x0, x1, color):
        if y < 0 or y >= H:
            return
        x0, x1 = max(0, int(x0)), min(W, int(x1))
        if x1 > x0:
            start = (y * W + x0) * 3
            self.px[start:start + (x1 - x0) * 3] = bytes(color) * (x1 - x0)

    def disc(self, cx, cy, r, color):
        for y in range(int(cy - r), int(cy + r) + 1):
            d = r * r - (y - cy) ** 2
            if d >= 0:
                half = math.sqrt(d)
                self.span(y, cx - half, cx + half + 1, color)

    def ring(self, cx, cy, r, width, color, sweep=1.0):
        """A ring, drawn from the top clockwise over `sweep` of its turn."""
        steps = max(12, int(2 * math.pi * r * sweep / 2))
        for i in range(steps + 1):
            a = -math.pi / 2 + 2 * math.pi * sweep * i / steps
            self.disc(cx + r * math.cos(a), cy + r * math.sin(a), width / 2, color)

    def line(self, x0, y0, x1, y1, width, color, part=1.0):
        length = math.hypot(x1 - x0, y1 - y0) * part
        steps = max(1, int(length / 2))
        for i in range(steps + 1):
            t = part * i / steps
            self.disc(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, width / 2, color)

    def turtle(self, cx, cy, scale=1.0, blink=False):
        s = scale
        for dx, dy in ((-38, -26), (38, -26), (-38, 26), (38, 26)):  # legs
            self.disc(cx + dx * s, cy + dy * s, 13 * s, SKIN)
        self.disc(cx + 62 * s, cy, 20 * s, SKIN)  # head
        self.disc(cx + 70 * s, cy - 6 * s, 4 * s, NAVY if not blink else SKIN)  # eye
        self.disc(cx - 56 * s, cy, 7 * s, SKIN)  # tail
        self.disc(cx, cy, 50 * s, SHELL)
        self.ring(cx, cy, 46 * s, 4 * s, TEAL)
        self.disc(cx, cy, 18 * s, mix(SHELL, TEAL, 0.35))
        for k in range(6):
            a = k * math.pi / 3
            self.disc(cx + 32 * s * math.cos(a), cy + 32 * s * math.sin(a), 8 * s, mix(SHELL, TEAL, 0.35))

    def device(self, cx, cy, color, glow=0.0):
        if glow > 0:
            self.disc(cx, cy, 16 + 8 * glow, mix(CARD, color, 0.35 * glow))
        self.disc(cx, cy, 14, color)
        self.disc(cx, cy, 7, NAVY)


NODES = [(120, 90), (520, 90), (110, 280), (530, 280)]


def mesh(frame, t, center):
    """Devices joining the turtle one after another, their links drawn in."""
    for i, (x, y) in enumerate(NODES):
        p = ease((t - 0.12 - i * 0.16) / 0.22)
        if p > 0:
            frame.line(center[0], center[1], x, y, 4, TEAL, p)
        frame.device(x, y, TEAL if p >= 1 else WHITE, glow=p)


def zelvo_different(frame, t):
    center = (320, 185)
    mesh(frame, t, center)
    frame.turtle(*center, scale=1.0, blink=0.55 < t < 0.58)


def zelvo_different_2(frame, t):
    x = 140 + 360 * ease(t / 0.8)
    for i, (nx, ny) in enumerate(NODES):
        pulse = 0.5 + 0.5 * math.sin(2 * math.pi * (2 * t + i / 4))
        frame.device(nx, ny, TEAL, glow=pulse)
    for i in range(len(NODES) - 1):
        frame.line(*NODES[i], *NODES[i + 1], 3, mix(CARD, TEAL, 0.6))
    frame.turtle(x, 185, scale=0.9, blink=0.4 < t < 0.43)


def zelvo_diff_final(frame, t):
    center = (320, 180)
    grow = ease(t / 0.7)
    frame.disc(*center, 70 + 70 * grow, mix(CARD, TEAL, 0.18 * grow))
    frame.ring(*center, 70 + 70 * grow, 6, TEAL, sweep=grow)
    frame.turtle(*center, scale=1.0)
    if t > 0.75:  # the server goes: a red ring closes and fades
        fade = ease((t - 0.75) / 0.25)
        frame.ring(*center, 150, 6, mix(CARD, RED, 1 - fade), sweep=1.0)


def you_are_connected(frame, t):
    center = (250, 180)
    frame.ring(*center, 110, 8, mix(CARD, TEAL, 0.5))
    frame.ring(*center, 110, 8, TEAL, sweep=ease(t / 0.6))
    frame.turtle(*center, scale=1.0, blink=0.7 < t < 0.73)
    check = ease((t - 0.45) / 0.35)
    if check > 0:
        a, b, c = (430, 180), (465, 215), (535, 140)
        frame.line(*a, *b, 12, AMBER, min(1.0, check * 2))
        if check > 0.5:
            frame.line(*b, *c, 12, AMBER, (check - 0.5) * 2)


VIDEOS = {
    "zelvo_different": (zelvo_different, 6.0),
    "zelvo_different-2": (zelvo_different_2, 5.0),
    "zelvo-diff-final": (zelvo_diff_final, 6.0),
    "you-are-connected": (you_are_connected, 4.0),
}


def encode(name, draw, seconds):
    out = os.path.join(ROOT, "videos", name + ".mp4")
    os.makedirs(os.path.dirname(out), exist_ok=True)
    pipeline = [
        "gst-launch-1.0", "-q", "fdsrc", "fd=0", "!",
        "rawvideoparse", f"width={W}", f"height={H}", "format=rgb", f"framerate={FPS}/1", "!",
        "videoconvert", "!", "video/x-raw,format=I420", "!",
        "x264enc", "bitrate=400", "speed-preset=medium", f"key-int-max={FPS * 2}", "threads=1", "!",
        "video/x-h264,profile=main", "!", "h264parse", "!", "mp4mux", "faststart=true", "!",
        "filesink", f"location={out}",
    ]
    encoder = subprocess.Popen(pipeline, stdin=subprocess.PIPE)
    frames = int(seconds * FPS)
    for i in range(frames):
        frame = Frame()
        draw(frame, i / (frames - 1))
        encoder.stdin.write(frame.px)
    encoder.stdin.close()
    if encoder.wait() != 0:
        sys.exit(f"make_videos: encoding {name} failed")
    print(f"{out}: {os.path.getsize(out)} bytes")


def main():
    for name, (draw, seconds) in VIDEOS.items():
        encode(name, draw, seconds)
    write_subtitles(os.path.join(ROOT, "subtitles"))


if __name__ == "__main__":
    main()
