#!/usr/bin/env python3
"""Writes the pictures the Windows plug-in test decodes, with Python's standard library alone.

make_pictures.py FOLDER writes pattern.png (RGBA), pattern.gif (palette), pattern.tif (RGB),
pattern.tga (RGB), pattern.ico (a 1 x 1 PNG and the pattern PNG in an icon), fade.png (RGBA, alpha 255 - 36x),
big.png (2032 x 480, four flat quarters), broken.png (a PNG cut short), pattern.ppm (a format no
imaging codec of Windows decodes) and the stored pictures of the EXIF orientations:
turnN.tif (N = 1 to 8, the TIFF's Orientation tag), turn7.png (the RGBA pattern with an eXIf
chunk), tall.png (960 x 4064 RGB quarters with eXIf orientation 6) and, when FOLDER holds
photo.jpg, turnN.jpg (that JPEG with an EXIF APP1 segment of orientation N). The pattern is
7 x 5: pixel (x, y) is red 36x, green 60y, blue 200 - 20x; pixel (0, 0) is transparent in the
PNG, the GIF and the icon. plugin_host_test.cpp checks the decoded pixels against the same rule.
"""
import os
import struct
import sys
import zlib

W, H = 7, 5
QUARTERS = [(250, 10, 10), (10, 250, 10), (10, 10, 250), (250, 250, 10)]


def colour(x, y):
    return (36 * x, 60 * y, 200 - 20 * x)


def exif(orientation, order="<"):
    """A TIFF-structured EXIF block whose first directory holds the Orientation tag alone."""
    magic = b"II*\0" if order == "<" else b"MM\0*"
    return (magic + struct.pack(order + "IH", 8, 1) +
            struct.pack(order + "HHIHH", 274, 3, 1, orientation, 0) + struct.pack(order + "I", 0))


def png(width, height, rgba_of, orientation=None, channels=4):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    rows = b"".join(b"\0" + b"".join(bytes(rgba_of(x, y)[:channels]) for x in range(width))
                    for y in range(height))
    head = struct.pack(">IIBBBBB", width, height, 8, 6 if channels == 4 else 2, 0, 0, 0)
    exif_chunk = chunk(b"eXIf", exif(orientation, ">")) if orientation else b""
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", head) + exif_chunk +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def pattern_rgba(x, y):
    return (*colour(x, y), 0 if (x, y) == (0, 0) else 255)


def big_rgba(x, y):
    return (*QUARTERS[(1 if x >= 1016 else 0) + (2 if y >= 240 else 0)], 255)


def lzw_literals(indices, code_size):
    """LZW data of literal codes only, with a clear code often enough that the width stays."""
    clear, end = 1 << code_size, (1 << code_size) + 1
    width = code_size + 1
    codes = []
    for i, index in enumerate(indices):
        if i % ((1 << width) - end - 2) == 0:
            codes.append(clear)
        codes.append(index)
    codes.append(end)
    bits = value = 0
    out = bytearray()
    for code in codes:
        value |= code << bits
        bits += width
        while bits >= 8:
            out.append(value & 0xFF)
            value >>= 8
            bits -= 8
    if bits:
        out.append(value & 0xFF)
    return bytes(out)


def gif():
    palette = [colour(x, y) for y in range(H) for x in range(W)]
    palette += [(0, 0, 0)] * (64 - len(palette))
    indices = [y * W + x for y in range(H) for x in range(W)]
    data = lzw_literals(indices, 6)
    blocks = b"".join(bytes([len(data[i:i + 255])]) + data[i:i + 255]
                      for i in range(0, len(data), 255))
    return (b"GIF89a" + struct.pack("<HHBBB", W, H, 0xF5, 0, 0) +
            b"".join(bytes(c) for c in palette) +
            b"\x21\xf9\x04\x01\x00\x00\x00\x00" +  # graphic control: index 0 is transparent
            b"\x2c" + struct.pack("<HHHHB", 0, 0, W, H, 0) + bytes([6]) + blocks + b"\0" + b"\x3b")


def tiff(orientation=None):
    pixels = b"".join(bytes(colour(x, y)) for y in range(H) for x in range(W))
    entries = [  # tag, type (3 short, 4 long), count, value
        (256, 3, 1, W), (257, 3, 1, H), (258, 3, 3, None), (259, 3, 1, 1), (262, 3, 1, 2),
        (273, 4, 1, None), (274, 3, 1, orientation), (277, 3, 1, 3), (278, 3, 1, H),
        (279, 4, 1, len(pixels)), (284, 3, 1, 1),
    ]
    entries = [e for e in entries if e[3] is not None or e[0] in (258, 273)]
    ifd_at = 8
    ifd_size = 2 + 12 * len(entries) + 4
    bits_at = ifd_at + ifd_size
    pixels_at = bits_at + 6
    ifd = struct.pack("<H", len(entries))
    for tag, kind, count, value in entries:
        if tag == 258:
            value = bits_at
        if tag == 273:
            value = pixels_at
        # A short that fits in the entry sits in its first two bytes; the rest is an offset.
        field = struct.pack("<HH", value, 0) if kind == 3 and count == 1 else \
            struct.pack("<I", value)
        ifd += struct.pack("<HHI", tag, kind, count) + field
    ifd += struct.pack("<I", 0)
    return b"II*\0" + struct.pack("<I", ifd_at) + ifd + struct.pack("<HHH", 8, 8, 8) + pixels


def fade_rgba(x, y):
    return (*colour(x, y), 255 - 36 * x)


def tall_rgba(x, y):
    return (*QUARTERS[(1 if x >= 480 else 0) + (2 if y >= 2032 else 0)], 255)


def tga():
    """Uncompressed true colour, rows top first (descriptor bit 5), with the TGA 2 footer."""
    head = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, W, H, 24, 0x20)
    pixels = b"".join(bytes(reversed(colour(x, y))) for y in range(H) for x in range(W))
    return head + pixels + struct.pack("<II", 0, 0) + b"TRUEVISION-XFILE.\0"


def ico(picture):
    """An icon of two 32-bit images stored as PNG: a 1 x 1 one first, then picture (W x H)."""
    small = png(1, 1, lambda x, y: (9, 9, 9, 255))
    return (struct.pack("<HHH", 0, 1, 2) +
            struct.pack("<BBBBHHII", 1, 1, 0, 0, 1, 32, len(small), 38) +
            struct.pack("<BBBBHHII", W, H, 0, 0, 1, 32, len(picture), 38 + len(small)) +
            small + picture)


def ppm():
    return b"P6\n7 5\n255\n" + b"".join(bytes(colour(x, y)) for y in range(H) for x in range(W))


def with_app1(jpeg, orientation):
    """The JPEG with an EXIF APP1 segment (big-endian, as cameras write it) after its SOI."""
    block = b"Exif\0\0" + exif(orientation, ">")
    return jpeg[:2] + b"\xff\xe1" + struct.pack(">H", len(block) + 2) + block + jpeg[2:]


def main():
    folder = sys.argv[1]
    files = {
        "pattern.png": png(W, H, pattern_rgba),
        "pattern.gif": gif(),
        "pattern.tif": tiff(),
        "pattern.tga": tga(),
        "pattern.ppm": ppm(),
        "fade.png": png(W, H, fade_rgba),
        "turn7.png": png(W, H, pattern_rgba, orientation=7),
        "big.png": png(2032, 480, big_rgba),
        "tall.png": png(960, 4064, tall_rgba, orientation=6, channels=3),
    }
    files["pattern.ico"] = ico(files["pattern.png"])
    files["broken.png"] = files["big.png"][:200]
    for orientation in range(1, 9):
        files[f"turn{orientation}.tif"] = tiff(orientation)
    if os.path.exists(f"{folder}/photo.jpg"):
        with open(f"{folder}/photo.jpg", "rb") as photo:
            jpeg = photo.read()
        for orientation in range(1, 9):
            files[f"turn{orientation}.jpg"] = with_app1(jpeg, orientation)
    for name, data in files.items():
        with open(f"{folder}/{name}", "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main()
