#!/usr/bin/env python3
"""Draws the built world (land triangles, coasts, borders) to a PNG for review.

Input is the file the test WorldBuiltIn.DumpForPicture writes into the build
directory (world_map.bin). Land is filled triangle by triangle with a
pixel-centre rule, so shared edges are filled once: a pixel that two triangles
fill is painted red, which shows overlapping triangles at a glance.

Usage: render_png.py world_map.bin out.png [width [x0 y0 x1 y1]]
The optional box (map units) zooms in; the default is the whole map.
Pure standard library (struct + zlib).
"""

import math
import struct
import sys
import zlib

TOP = 0.0766  # map y of 82° N
BOTTOM = 0.9234  # map y of 82° S

OCEAN = (14, 26, 44)
LAND = (52, 92, 70)
OVERLAP = (230, 40, 40)
COAST = (150, 200, 170)
BORDER = (230, 200, 120)


def read_dump(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"TWWM":
        raise SystemExit(f"{path}: not a world dump")
    pos = 4
    (n,) = struct.unpack_from("<I", data, pos)
    pos += 4
    tri = struct.unpack_from(f"<{2 * n}f", data, pos)
    pos += 8 * n
    (count,) = struct.unpack_from("<I", data, pos)
    pos += 4
    coasts, borders = [], []
    for _ in range(count):
        (m,) = struct.unpack_from("<I", data, pos)
        pos += 4
        is_border = bool(m & 0x80000000)
        m &= 0x7FFFFFFF
        pts = struct.unpack_from(f"<{2 * m}f", data, pos)
        pos += 8 * m
        (borders if is_border else coasts).append(pts)
    return tri, coasts, borders


def main():
    if len(sys.argv) < 3:
        raise SystemExit(__doc__)
    width = int(sys.argv[3]) if len(sys.argv) > 3 else 2400
    x0, y0, x1, y1 = (float(v) for v in sys.argv[4:8]) if len(sys.argv) > 7 else (0.0, TOP, 1.0, BOTTOM)
    scale = width / (x1 - x0)  # square map units
    height = round((y1 - y0) * scale)
    tri, coasts, borders = read_dump(sys.argv[1])

    def px(x, y):
        return (x - x0) * scale, (y - y0) * scale

    # Coverage count per pixel.
    cover = [bytearray(width) for _ in range(height)]
    for t in range(0, len(tri) // 2, 3):
        pts = [px(tri[2 * (t + k)], tri[2 * (t + k) + 1]) for k in range(3)]
        ys = [p[1] for p in pts]
        row0 = max(0, math.ceil(min(ys) - 0.5))
        row1 = min(height - 1, math.ceil(max(ys) - 0.5) - 1)
        edges = [(pts[i], pts[(i + 1) % 3]) for i in range(3)]
        for row in range(row0, row1 + 1):
            yc = row + 0.5
            xs = []
            for (ax, ay), (bx, by) in edges:
                if (ay <= yc < by) or (by <= yc < ay):
                    xs.append(ax + (yc - ay) * (bx - ax) / (by - ay))
            if len(xs) < 2:
                continue
            xl, xr = min(xs), max(xs)
            c0 = max(0, math.ceil(xl - 0.5))
            c1 = min(width, math.ceil(xr - 0.5))
            line = cover[row]
            for c in range(c0, c1):
                line[c] = min(255, line[c] + 1)

    img = [bytearray(OCEAN * width) for _ in range(height)]
    overlaps = 0
    for row in range(height):
        line, out = cover[row], img[row]
        for c in range(width):
            k = line[c]
            if k:
                colour = LAND if k == 1 else OVERLAP
                overlaps += k > 1
                out[3 * c : 3 * c + 3] = bytes(colour)

    def plot_line(pts, colour):
        col = bytes(colour)
        prev = None
        for i in range(0, len(pts), 2):
            x, y = px(pts[i], pts[i + 1])
            if prev is not None:
                ax, ay = prev
                steps = max(1, int(max(abs(x - ax), abs(y - ay)) * 1.5))
                for s in range(steps + 1):
                    xi = math.floor(ax + (x - ax) * s / steps)
                    yi = math.floor(ay + (y - ay) * s / steps)
                    if 0 <= xi < width and 0 <= yi < height:
                        img[yi][3 * xi : 3 * xi + 3] = col
            prev = (x, y)

    for ring in coasts:
        plot_line(ring, COAST)
    for line in borders:
        plot_line(line, BORDER)

    raw = b"".join(b"\x00" + bytes(row) for row in img)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 6))
    png += chunk(b"IEND", b"")
    with open(sys.argv[2], "wb") as f:
        f.write(png)
    print(f"{sys.argv[2]}: {width}x{height}, {len(tri) // 6} triangles, {len(coasts)} coasts, "
          f"{len(borders)} borders, {overlaps} pixels covered twice")


if __name__ == "__main__":
    main()
