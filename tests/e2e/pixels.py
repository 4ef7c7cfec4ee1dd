#!/usr/bin/env python3
"""Pixel checks on the screenshots of the end-to-end scenarios (PNG, 8-bit RGB or RGBA).

  pixels.py ring PNG X Y W H RRGGBB   exit 0 when every pixel one pixel outside the rectangle (a
                                      control's client area) has the colour
  pixels.py pixel PNG X Y             print the pixel as rrggbb
  pixels.py find PNG X Y0 Y1 RRGGBB   exit 0 when a pixel of column X between Y0 and Y1 has the
                                      colour (each channel within one step)
  pixels.py count PNG X Y W H RRGGBB  print how many pixels of the rectangle have the colour (each
                                      channel within one step)
  pixels.py most PNG X Y W H RRGGBB   print the colour most pixels of the rectangle have, then how
                                      many of them have the colour given
  pixels.py same PNG PNG X Y W H [DX DY]
                                      exit 0 when the rectangle of the second picture is the same
                                      in the first, moved by DX, DY there (a screen's picture)
"""
import struct
import sys
import zlib


def read_png(path):
    data = open(path, "rb").read()
    pos, idat, width, height, kind = 8, b"", 0, 0, 2
    while pos < len(data):
        (n,) = struct.unpack(">I", data[pos : pos + 4])
        tag, body = data[pos + 4 : pos + 8], data[pos + 8 : pos + 8 + n]
        if tag == b"IHDR":
            width, height, _, kind = struct.unpack(">IIBB", body[:10])
        elif tag == b"IDAT":
            idat += body
        pos += 12 + n
    bpp = 4 if kind == 6 else 3
    raw, stride, rows, prev, at = zlib.decompress(idat), width * bpp, [], bytearray(width * bpp), 0
    for _ in range(height):
        kind_of_filter, line = raw[at], bytearray(raw[at + 1 : at + 1 + stride])
        at += 1 + stride
        for x in range(stride):
            a = line[x - bpp] if x >= bpp else 0
            b = prev[x]
            c = prev[x - bpp] if x >= bpp else 0
            if kind_of_filter == 1:
                line[x] = (line[x] + a) & 255
            elif kind_of_filter == 2:
                line[x] = (line[x] + b) & 255
            elif kind_of_filter == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind_of_filter == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return lambda x, y: tuple(rows[y][x * bpp : x * bpp + 3])


def colour(text):
    return tuple(int(text[i : i + 2], 16) for i in (0, 2, 4))


def hexed(p):
    return "%02x%02x%02x" % p


def main(argv):
    what, at = argv[1], read_png(argv[2])
    if what == "pixel":
        print(hexed(at(int(argv[3]), int(argv[4]))))
        return 0
    if what == "ring":
        x, y, w, h = map(int, argv[3:7])
        want = colour(argv[7])
        ring = [(i, y - 1) for i in range(x - 1, x + w + 1)] + [(i, y + h) for i in range(x - 1, x + w + 1)]
        ring += [(x - 1, j) for j in range(y, y + h)] + [(x + w, j) for j in range(y, y + h)]
        for px, py in ring:
            if at(px, py) != want:
                print("%s at %d,%d" % (hexed(at(px, py)), px, py))
                return 1
        return 0
    if what == "find":
        x, y0, y1 = map(int, argv[3:6])
        want = colour(argv[6])
        for y in range(y0, y1):
            if all(abs(a - b) <= 1 for a, b in zip(at(x, y), want)):
                return 0
        return 1
    if what == "count":
        x, y, w, h = map(int, argv[3:7])
        want = colour(argv[7])
        print(sum(1 for j in range(y, y + h) for i in range(x, x + w)
                  if all(abs(a - b) <= 1 for a, b in zip(at(i, j), want))))
        return 0
    if what == "most":
        x, y, w, h = map(int, argv[3:7])
        want = colour(argv[7])
        counts = {}
        for j in range(y, y + h):
            for i in range(x, x + w):
                counts[at(i, j)] = counts.get(at(i, j), 0) + 1
        print(hexed(max(counts, key=counts.get)), counts.get(want, 0))
        return 0
    if what == "same":
        other = read_png(argv[3])
        x, y, w, h = map(int, argv[4:8])
        dx, dy = map(int, argv[8:10]) if len(argv) > 9 else (0, 0)
        for j in range(y, y + h):
            for i in range(x, x + w):
                if at(i + dx, j + dy) != other(i, j):
                    print("%s against %s at %d,%d" % (hexed(at(i + dx, j + dy)), hexed(other(i, j)), i, j))
                    return 1
        return 0
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
