#!/usr/bin/env python3
"""Draws the program's icons and writes them as .ico files (16x16 and 32x32, 32-bit with alpha).

Usage: python3 tools/make_icons.py [OUTPUT_DIR]   (default: resources/ beside this script's folder)

Each icon is a list of shapes in a 0..1 square, painted in order with 4x4 supersampling, so both
sizes come from one drawing.
"""
import math
import os
import struct
import sys

SAMPLES = 4


def inside_polygon(x, y, points):
    hit = False
    n = len(points)
    for i in range(n):
        x1, y1 = points[i]
        x2, y2 = points[(i + 1) % n]
        if (y1 > y) != (y2 > y):
            if x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
                hit = not hit
    return hit


def segment_distance(x, y, a, b):
    ax, ay = a
    bx, by = b
    dx, dy = bx - ax, by - ay
    t = ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)
    t = max(0.0, min(1.0, t))
    return math.hypot(x - (ax + t * dx), y - (ay + t * dy))


# Shapes: functions (x, y) -> bool, paired with a colour (r, g, b, a) or a colour function.
def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r, width):
    return lambda x, y: r - width <= math.hypot(x - cx, y - cy) <= r


def stroke(points, width):
    def hit(x, y):
        return any(segment_distance(x, y, points[i], points[i + 1]) <= width / 2 for i in range(len(points) - 1))
    return hit


def polygon(points):
    return lambda x, y: inside_polygon(x, y, points)


def radial(cx, cy, r, inner, outer):
    """A colour that runs from `inner` at (cx, cy) to `outer` at distance r."""
    def colour(x, y):
        t = min(1.0, math.hypot(x - cx, y - cy) / r)
        return tuple(round(i + (o - i) * t) for i, o in zip(inner, outer))
    return colour


def arrow(y, left_to_right, thickness=0.17, head=0.34, x0=0.08, x1=0.92):
    """A horizontal arrow along y."""
    h = thickness / 2
    if left_to_right:
        tip, base, tail = x1, x1 - head * 0.8, x0
        return polygon([(tail, y - h), (base, y - h), (base, y - head / 2), (tip, y), (base, y + head / 2),
                        (base, y + h), (tail, y + h)])
    tip, base, tail = x0, x0 + head * 0.8, x1
    return polygon([(tail, y - h), (base, y - h), (base, y - head / 2), (tip, y), (base, y + head / 2),
                    (base, y + h), (tail, y + h)])


def grow(shape_factory, amount):
    """Outline of a polygon-like shape: sample it in a small neighbourhood."""
    offsets = [(amount * math.cos(a), amount * math.sin(a)) for a in [i * math.pi / 4 for i in range(8)]]
    return lambda x, y: shape_factory(x, y) or any(shape_factory(x + dx, y + dy) for dx, dy in offsets)


WHITE = (255, 255, 255, 255)
OUTLINE = (40, 40, 40, 255)


def exchange_icon():
    top = arrow(0.32, True)
    bottom = arrow(0.68, False)
    return [
        (grow(top, 0.035), (20, 50, 110, 255)),
        (top, (60, 130, 220, 255)),
        (grow(bottom, 0.035), (20, 90, 30, 255)),
        (bottom, (70, 180, 70, 255)),
    ]


def accept_icon():
    return [
        (circle(0.5, 0.5, 0.47), (20, 110, 30, 255)),
        (circle(0.5, 0.5, 0.42), radial(0.38, 0.35, 0.6, (120, 220, 110, 255), (30, 150, 40, 255))),
        (stroke([(0.26, 0.52), (0.43, 0.69), (0.75, 0.33)], 0.14), WHITE),
    ]


def reject_icon():
    return [
        (circle(0.5, 0.5, 0.47), (130, 20, 20, 255)),
        (circle(0.5, 0.5, 0.42), radial(0.38, 0.35, 0.6, (250, 120, 110, 255), (200, 30, 30, 255))),
        (stroke([(0.32, 0.32), (0.68, 0.68)], 0.14), WHITE),
        (stroke([(0.68, 0.32), (0.32, 0.68)], 0.14), WHITE),
    ]


def drop_icon():
    return [(polygon([(0.22, 0.36), (0.78, 0.36), (0.5, 0.68)]), (0, 0, 0, 255))]


def render(shapes, size):
    """RGBA rows, top row first."""
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]  # premultiplied
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = (px + (sx + 0.5) / SAMPLES) / size
                    y = (py + (sy + 0.5) / SAMPLES) / size
                    r = g = b = a = 0.0
                    for hit, colour in shapes:
                        if hit(x, y):
                            c = colour(x, y) if callable(colour) else colour
                            ca = c[3] / 255.0
                            r = c[0] * ca + r * (1 - ca)
                            g = c[1] * ca + g * (1 - ca)
                            b = c[2] * ca + b * (1 - ca)
                            a = ca + a * (1 - ca)
                    acc[0] += r
                    acc[1] += g
                    acc[2] += b
                    acc[3] += a
            n = SAMPLES * SAMPLES
            a = acc[3] / n
            if a > 0:
                row.append(tuple(min(255, round(v / n / a)) for v in acc[:3]) + (round(a * 255),))
            else:
                row.append((0, 0, 0, 0))
        rows.append(row)
    return rows


def dib(rows, size):
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = bytearray()
    for row in reversed(rows):  # bottom-up
        for r, g, b, a in row:
            pixels += bytes((b, g, r, a))
    mask_stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(rows):
        bits = bytearray(mask_stride)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + bytes(pixels) + bytes(mask)


def write_ico(path, shapes, sizes=(16, 32)):
    images = [dib(render(shapes, s), s) for s in sizes]
    out = bytearray(struct.pack("<HHH", 0, 1, len(images)))
    offset = 6 + 16 * len(images)
    for s, data in zip(sizes, images):
        out += struct.pack("<BBBBHHII", s, s, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for data in images:
        out += data
    with open(path, "wb") as f:
        f.write(out)


ICONS = {
    "exchange.ico": exchange_icon,
    "F_accept_grn.ico": accept_icon,
    "F_reject.ico": reject_icon,
    "QBDrop.ico": drop_icon,
}


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..",
                                                                    "resources")
    for name, factory in ICONS.items():
        path = os.path.join(out_dir, name)
        write_ico(path, factory())
        print(path)


if __name__ == "__main__":
    main()
