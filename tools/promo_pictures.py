#!/usr/bin/env python3
"""Draws the promotional pictures the pause panel shows (content/resources/ui/promo_*.png).

Plain Python, no packages: each picture is a small scene of our own game drawn pixel by pixel
with soft-edged shapes, written as an 8-bit RGB PNG. Run it from the repository root.
"""
import math
import struct
import zlib

W, H = 640, 360


def png(path, rows):
    raw = b"".join(b"\x00" + bytes(r) for r in rows)
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def cover(d):
    """Coverage of a shape at signed distance d (pixels), anti-aliased over one pixel."""
    return max(0.0, min(1.0, 0.5 - d))


def seg(px, py, ax, ay, bx, by, r):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy) - r


def bike(px, py, x, y, s, lean):
    """Signed distance to a trial bike with its rider, rear wheel at (x, y), scale s, pitched by lean."""
    c, sn = math.cos(lean), math.sin(lean)
    def tr(u, v):
        return x + (u * c - v * sn) * s, y + (u * sn + v * c) * s
    rw, fw = tr(0, 0), tr(70, 0)
    d = min(abs(math.hypot(px - rw[0], py - rw[1]) - 22 * s) - 4 * s,
            abs(math.hypot(px - fw[0], py - fw[1]) - 22 * s) - 4 * s)
    frame = [((0, 0), (30, -22)), ((30, -22), (62, -30)), ((62, -30), (70, 0)), ((30, -22), (20, -34)),
             ((20, -34), (45, -34)), ((62, -30), (58, -44))]
    rider = [((32, -36), (42, -62)), ((42, -62), (56, -50)), ((56, -50), (58, -44)), ((32, -36), (44, -20)),
             ((44, -20), (36, -8))]
    for (a, b) in frame:
        pa, pb = tr(*a), tr(*b)
        d = min(d, seg(px, py, pa[0], pa[1], pb[0], pb[1], 3.2 * s))
    for (a, b) in rider:
        pa, pb = tr(*a), tr(*b)
        d = min(d, seg(px, py, pa[0], pa[1], pb[0], pb[1], 5 * s))
    head = tr(44, -72)
    d = min(d, math.hypot(px - head[0], py - head[1]) - 8.5 * s)
    return d


def picture(sky_top, sky_low, sun, hills, ground, bike_at, lean, path):
    rows = []
    for y in range(H):
        row = []
        for x in range(W):
            col = mix(sky_top, sky_low, y / (H * 0.75))
            sd = math.hypot(x - sun[0], y - sun[1]) - sun[2]
            col = mix(col, (255, 236, 190), cover(sd) * 0.95)
            col = mix(col, (255, 226, 170), max(0.0, 1 - (sd + sun[2]) / (sun[2] * 4)) * 0.25)
            for i, (amp, base, freq, phase, colour) in enumerate(hills):
                h = base + amp * math.sin(x * freq + phase) + amp * 0.4 * math.sin(x * freq * 2.7 + phase * 1.3)
                col = mix(col, colour, cover(h - y))
            g = ground(x)
            col = mix(col, (118, 86, 58), cover(g - y))
            col = mix(col, (92, 66, 44), cover(g + 18 - y))
            col = mix(col, (24, 26, 30), cover(bike(x, y, bike_at[0], bike_at[1], 1.35, lean)))
            row.extend(int(round(c)) for c in col)
        rows.append(row)
    png(path, rows)


def ramp(x):
    return 300 - max(0.0, min(140.0, (x - 180) * 0.55)) if x < 460 else 300 - 20


picture((40, 92, 168), (246, 184, 120), (520, 92, 34),
        [(14, 190, 0.012, 0.0, (86, 104, 150)), (10, 228, 0.02, 1.7, (64, 112, 96)), (8, 258, 0.03, 0.4, (52, 94, 70))],
        ramp, (300, 222), -0.35, "content/resources/ui/promo_ride.png")
picture((18, 30, 72), (118, 74, 124), (140, 70, 22),
        [(22, 170, 0.009, 2.0, (44, 44, 88)), (12, 214, 0.017, 0.3, (38, 60, 80)), (9, 250, 0.026, 1.1, (30, 50, 56))],
        lambda x: 296 + 6 * math.sin(x * 0.02), (350, 250), 0.0, "content/resources/ui/promo_night.png")
