#!/usr/bin/env python3
"""Orthographic views of aircraft meshes, for looking at the geometry before
the real renderer draws it.

Input: the Wavefront OBJ files that the mesh dump test writes (one group per
part tag):

    TW_AIR3D_DUMP_DIR=/tmp/air3d ./build/tw_tests --gtest_filter=Air3dMeshDump.*
    python3 tools/air3d/views.py /tmp/air3d/A388.obj /tmp/air3d/DH8D.obj -o /tmp/air3d

Output: one PNG per mesh with four panels: a three-quarter view from the
front left and above, the side (from -y), the top and the front. Triangles
are flat-shaded in a colour per part tag, two-sided, with a z-buffer.
Pure Python 3 standard library (zlib and struct for the PNG).
"""

import argparse
import math
import os
import struct
import sys
import zlib

PART_COLOURS = {
    "Fuselage": (228, 230, 236),
    "Wing": (170, 178, 192),
    "TipBlade": (60, 110, 200),
    "Stab": (170, 178, 192),
    "Fin": (40, 90, 180),
    "Cowl": (205, 210, 218),
    "InletLip": (150, 155, 165),
    "InletDuct": (90, 92, 98),
    "Fan": (40, 40, 44),
    "Spinner": (200, 200, 205),
    "NozzleDark": (30, 30, 32),
    "CoreCowl": (120, 124, 130),
    "ExhaustPlug": (80, 70, 60),
    "Pylon": (190, 194, 202),
    "GearStrut": (150, 150, 155),
    "Tyre": (25, 25, 25),
    "Hub": (120, 120, 125),
    "Exhaust": (35, 35, 35),
    "PropBlade": (50, 50, 55),
    "GearFairing": (200, 204, 212),
}
BACKGROUND = (245, 246, 248)
LIGHT = (0.35, -0.45, 0.82)


def read_obj(path):
    verts, tris, parts = [], [], []
    part = "Fuselage"
    with open(path) as f:
        for line in f:
            if line.startswith("v "):
                _, x, y, z = line.split()
                verts.append((float(x), float(y), float(z)))
            elif line.startswith("g "):
                part = line.split()[1]
            elif line.startswith("f "):
                idx = [int(t.split("/")[0]) - 1 for t in line.split()[1:4]]
                tris.append(idx)
                parts.append(part)
    return verts, tris, parts


def normalise(v):
    n = math.sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2])
    return (v[0] / n, v[1] / n, v[2] / n) if n > 0 else (0.0, 0.0, 1.0)


def view_basis(yaw_deg, pitch_deg):
    """Screen right, screen up and towards-viewer axes in the aircraft frame.

    yaw 0 looks at the left side (from -y) with the nose to the left; pitch
    tilts the eye up, 90 looks straight down."""
    yaw, pitch = math.radians(yaw_deg), math.radians(pitch_deg)
    # Direction from the aircraft to the eye.
    eye = (math.sin(yaw) * math.cos(pitch), -math.cos(yaw) * math.cos(pitch), math.sin(pitch))
    eye = normalise(eye)
    up_hint = (0.0, 0.0, 1.0) if abs(eye[2]) < 0.99 else (-1.0, 0.0, 0.0)
    right = normalise((up_hint[1] * eye[2] - up_hint[2] * eye[1],
                       up_hint[2] * eye[0] - up_hint[0] * eye[2],
                       up_hint[0] * eye[1] - up_hint[1] * eye[0]))
    up = (eye[1] * right[2] - eye[2] * right[1],
          eye[2] * right[0] - eye[0] * right[2],
          eye[0] * right[1] - eye[1] * right[0])
    return right, up, eye


def render(verts, tris, parts, width, height, yaw, pitch):
    right, up, eye = view_basis(yaw, pitch)
    proj = [(v[0] * right[0] + v[1] * right[1] + v[2] * right[2],
             v[0] * up[0] + v[1] * up[1] + v[2] * up[2],
             v[0] * eye[0] + v[1] * eye[1] + v[2] * eye[2]) for v in verts]
    xs = [p[0] for p in proj]
    ys = [p[1] for p in proj]
    margin = 10
    scale = min((width - 2 * margin) / max(max(xs) - min(xs), 1e-6),
                (height - 2 * margin) / max(max(ys) - min(ys), 1e-6))
    ox = (width - (max(xs) - min(xs)) * scale) / 2 - min(xs) * scale
    oy = (height - (max(ys) - min(ys)) * scale) / 2 + max(ys) * scale
    screen = [(ox + p[0] * scale, oy - p[1] * scale, p[2]) for p in proj]

    depth = [-1e30] * (width * height)
    pixels = [BACKGROUND] * (width * height)
    light = normalise(LIGHT)
    for tri, part in zip(tris, parts):
        a, b, c = (verts[i] for i in tri)
        n = normalise(((b[1] - a[1]) * (c[2] - a[2]) - (b[2] - a[2]) * (c[1] - a[1]),
                       (b[2] - a[2]) * (c[0] - a[0]) - (b[0] - a[0]) * (c[2] - a[2]),
                       (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])))
        # Two-sided: turn the normal towards the viewer.
        if n[0] * eye[0] + n[1] * eye[1] + n[2] * eye[2] < 0:
            n = (-n[0], -n[1], -n[2])
        shade = 0.38 + 0.62 * max(0.0, n[0] * light[0] + n[1] * light[1] + n[2] * light[2])
        base = PART_COLOURS.get(part, (255, 0, 255))
        colour = tuple(min(255, int(ch * shade)) for ch in base)

        (x0, y0, z0), (x1, y1, z1), (x2, y2, z2) = (screen[i] for i in tri)
        area = (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0)
        if abs(area) < 1e-12:
            continue
        minx = max(int(math.floor(min(x0, x1, x2))), 0)
        maxx = min(int(math.ceil(max(x0, x1, x2))), width - 1)
        miny = max(int(math.floor(min(y0, y1, y2))), 0)
        maxy = min(int(math.ceil(max(y0, y1, y2))), height - 1)
        inv = 1.0 / area
        for py in range(miny, maxy + 1):
            cy = py + 0.5
            row = py * width
            for px in range(minx, maxx + 1):
                cx = px + 0.5
                w0 = ((x1 - cx) * (y2 - cy) - (x2 - cx) * (y1 - cy)) * inv
                w1 = ((x2 - cx) * (y0 - cy) - (x0 - cx) * (y2 - cy)) * inv
                w2 = 1.0 - w0 - w1
                if w0 < 0 or w1 < 0 or w2 < 0:
                    continue
                z = w0 * z0 + w1 * z1 + w2 * z2
                k = row + px
                if z > depth[k]:
                    depth[k] = z
                    pixels[k] = colour
    return pixels


def write_png(path, width, height, pixels):
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for r, g, b in pixels[y * width:(y + 1) * width]:
            raw += bytes((r, g, b))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 6))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def sheet(verts, tris, parts, panel_w, panel_h):
    views = [(-35.0, 25.0), (0.0, 0.0), (0.0, 90.0), (-90.0, 0.0)]
    panels = [render(verts, tris, parts, panel_w, panel_h, yaw, pitch) for yaw, pitch in views]
    width, height = 2 * panel_w + 2, 2 * panel_h + 2
    out = [(200, 200, 205)] * (width * height)
    for index, panel in enumerate(panels):
        ox = (index % 2) * (panel_w + 2)
        oy = (index // 2) * (panel_h + 2)
        for y in range(panel_h):
            out[(oy + y) * width + ox:(oy + y) * width + ox + panel_w] = panel[y * panel_w:(y + 1) * panel_w]
    return width, height, out


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("obj", nargs="+", help="OBJ files written by the mesh dump test")
    parser.add_argument("-o", "--out", default=".", help="folder for the PNG files")
    parser.add_argument("--panel", default="560x340", help="panel size WxH (default 560x340)")
    args = parser.parse_args()
    panel_w, panel_h = (int(v) for v in args.panel.split("x"))
    os.makedirs(args.out, exist_ok=True)
    for path in args.obj:
        verts, tris, parts = read_obj(path)
        width, height, pixels = sheet(verts, tris, parts, panel_w, panel_h)
        name = os.path.splitext(os.path.basename(path))[0] + ".png"
        target = os.path.join(args.out, name)
        write_png(target, width, height, pixels)
        print(f"{target}: {len(verts)} vertices, {len(tris)} triangles")
    return 0


if __name__ == "__main__":
    sys.exit(main())
