#!/usr/bin/env python3
# Writes cover-shadow.png: the soft shadow every book cover shares, drawn once instead of a
# glow effect per cover. A 9-patch for a BorderImage: the cover's edges lie `margin` pixels
# inside the image, and the shadow fades out over `radius` pixels around them (glow radius 8).
import math
import struct
import sys
import zlib

radius = 8
margin = 12
inner = 8
size = 2 * margin + inner


def coverage(x, y):
    # Distance of the pixel centre from the cover's rectangle.
    dx = max(margin - (x + 0.5), (x + 0.5) - (margin + inner), 0.0)
    dy = max(margin - (y + 0.5), (y + 0.5) - (margin + inner), 0.0)
    d = math.hypot(dx, dy)
    if d >= radius:
        return 0.0
    t = d / radius
    # Gaussian-like fall-off, reaching 0 at the glow radius.
    return (1.0 - t * t * (3.0 - 2.0 * t)) ** 1.6


rows = b""
for y in range(size):
    rows += b"\x00" + b"".join(bytes((0, 0, 0, round(255 * coverage(x, y)))) for x in range(size))


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) \
      + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
out = sys.argv[1] if len(sys.argv) > 1 else "cover-shadow.png"
with open(out, "wb") as f:
    f.write(png)
