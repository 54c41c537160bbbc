"""Draws the parcel picture creating_vm/1.2-boxes.png (two stacked cardboard boxes) without
any image library: polygons filled on a 3x grid, then averaged down for smooth edges."""

import struct
import zlib

W, H, SS = 360, 400, 3


def _polygons():
    def p(*pts):
        return [(x * W, y * H) for x, y in pts]

    card, side, top, tape, line = (200, 147, 90), (168, 116, 64), (222, 176, 118), (236, 206, 150), (140, 96, 52)
    return [
        # the small box on top, at the back
        (p((0.40, 0.20), (0.78, 0.20), (0.78, 0.46), (0.40, 0.46)), card),
        (p((0.78, 0.20), (0.92, 0.12), (0.92, 0.38), (0.78, 0.46)), side),
        (p((0.40, 0.20), (0.54, 0.12), (0.92, 0.12), (0.78, 0.20)), top),
        (p((0.57, 0.20), (0.62, 0.20), (0.62, 0.46), (0.57, 0.46)), tape),
        # the big box in front: its front face carries the flag
        (p((0.08, 0.48), (0.64, 0.48), (0.64, 0.96), (0.08, 0.96)), card),
        (p((0.64, 0.48), (0.90, 0.36), (0.90, 0.84), (0.64, 0.96)), side),
        (p((0.08, 0.48), (0.34, 0.36), (0.90, 0.36), (0.64, 0.48)), top),
        (p((0.34, 0.36), (0.40, 0.36), (0.14, 0.48), (0.08, 0.48)), tape),
        (p((0.08, 0.545), (0.64, 0.545), (0.64, 0.565), (0.08, 0.565)), tape),
        (p((0.08, 0.94), (0.64, 0.94), (0.64, 0.96), (0.08, 0.96)), line),
    ]


def _fill(canvas, width, polygon, colour):
    pts = [(x * SS, y * SS) for x, y in polygon]
    ys = [y for _, y in pts]
    for row in range(max(0, int(min(ys))), min(len(canvas) // width, int(max(ys)) + 1)):
        cy = row + 0.5
        xs = []
        for (x1, y1), (x2, y2) in zip(pts, pts[1:] + pts[:1]):
            if (y1 <= cy < y2) or (y2 <= cy < y1):
                xs.append(x1 + (cy - y1) * (x2 - x1) / (y2 - y1))
        xs.sort()
        for a, b in zip(xs[::2], xs[1::2]):
            for col in range(max(0, int(a + 0.5)), min(width, int(b + 0.5))):
                canvas[row * width + col] = colour + (255,)


def write(target):
    width = W * SS
    canvas = [(0, 0, 0, 0)] * (width * H * SS)
    for polygon, colour in _polygons():
        _fill(canvas, width, polygon, colour)
    rows = []
    for y in range(H):
        row = bytearray([0])
        for x in range(W):
            acc = [0, 0, 0, 0]
            for dy in range(SS):
                for dx in range(SS):
                    r, g, b, a = canvas[(y * SS + dy) * width + x * SS + dx]
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            alpha = acc[3]
            if alpha:
                row += bytes([acc[0] // alpha, acc[1] // alpha, acc[2] // alpha, alpha // (SS * SS)])
            else:
                row += bytes(4)
        rows.append(bytes(row))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b"")
    with open(target, "wb") as out:
        out.write(png)
