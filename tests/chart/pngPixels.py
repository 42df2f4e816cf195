#!/usr/bin/env python3
"""pngPixels.py -- pixels of a PNG picture, for the tests.

usage: pngPixels.py FILE < queries

Prints the picture's width and height, then, for each line "x y" read from standard
input, the red, green and blue values (0 to 255) of that pixel (x to the right and y
down from the top left, whole pixels). Reads 8-bit RGB and RGBA pictures without
interlacing, as browsers write their screenshots, with the standard library alone.
"""
import struct
import sys
import zlib


def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG file")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        raise ValueError("unsupported PNG: depth %d, colour type %d" % (depth, colour))
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                predictor = left if pa <= pb and pa <= pc else (up if pb <= pc else corner)
                line[i] = (line[i] + predictor) & 255
        rows.append(line)
        previous = line
    return width, height, channels, rows


def main():
    width, height, channels, rows = read_png(sys.argv[1])
    out = ["%d %d" % (width, height)]
    for query in sys.stdin:
        if not query.strip():
            continue
        x, y = (int(float(v)) for v in query.split())
        if 0 <= x < width and 0 <= y < height:
            r, g, b = rows[y][x * channels:x * channels + 3]
            out.append("%d %d %d" % (r, g, b))
        else:
            out.append("-1 -1 -1")
    print("\n".join(out))


if __name__ == "__main__":
    main()
