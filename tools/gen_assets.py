#!/usr/bin/env python3
"""Generates the built-in assets under resources/: the three bitmaps, the default text, the click
sound, the default music and the built-in model. Pure Python 3 (standard library only).

Usage: tools/gen_assets.py [--font /usr/share/fonts/X11/misc/8x16.pcf.gz] [--out resources]

The glyphs come from the public-domain misc-fixed 8x16 font of Debian's xfonts-base
("Public domain font. Share and enjoy."). Everything else is drawn or composed here. The output
is committed; the font is needed only to run this generator.
"""

import argparse
import gzip
import math
import os
import struct
import textwrap

KEY = (255, 0, 255)  # the transparent colour of every picture surface


# ---------------------------------------------------------------- BMP writing

def write_bmp8(path, width, height, palette, pixels):
    """An 8-bit BMP (BITMAPINFOHEADER, 256-entry palette, bottom-up rows)."""
    palette = list(palette) + [(0, 0, 0)] * (256 - len(palette))
    stride = (width + 3) & ~3
    bits = bytearray()
    for y in range(height - 1, -1, -1):
        row = bytes(pixels[y * width:(y + 1) * width])
        bits += row + b"\0" * (stride - width)
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)
    offset = 14 + 40 + len(table)
    header = struct.pack("<2sIHHI", b"BM", offset + len(bits), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, len(bits), 2835, 2835, 256, 0)
    with open(path, "wb") as f:
        f.write(header + info + table + bits)


def check_palette(palette):
    """No colour but the key may reduce to the key on a 5-6-5 or 5-5-5 display."""
    for i, (r, g, b) in enumerate(palette):
        if i != 0 and r >= 248 and b >= 248 and g < 8:
            raise SystemExit("palette entry %d would be transparent" % i)


# ---------------------------------------------------------------- PCF font reading

PCF_METRICS, PCF_BITMAPS, PCF_BDF_ENCODINGS, PCF_BDF_ACCELERATORS = 1 << 2, 1 << 3, 1 << 5, 1 << 8
PCF_ACCELERATORS = 1 << 1


class Pcf:
    def __init__(self, path):
        data = gzip.open(path).read() if path.endswith(".gz") else open(path, "rb").read()
        if data[:4] != b"\1fcp":
            raise SystemExit("not a PCF font: " + path)
        (count,) = struct.unpack_from("<i", data, 4)
        self.data = data
        self.tables = {}
        for i in range(count):
            kind, _fmt, _size, offset = struct.unpack_from("<iiii", data, 8 + 16 * i)
            self.tables[kind] = offset

    def _start(self, kind):
        offset = self.tables[kind]
        (fmt,) = struct.unpack_from("<i", self.data, offset)
        return offset + 4, fmt, (">" if fmt & 4 else "<")

    def glyphs(self):
        """{code: 16 rows of 8-bit masks (bit 7 = left column)} for codes 0-255."""
        acc = PCF_BDF_ACCELERATORS if PCF_BDF_ACCELERATORS in self.tables else PCF_ACCELERATORS
        pos, fmt, e = self._start(acc)
        ascent, _descent = struct.unpack_from(e + "ii", self.data, pos + 8)
        pos, fmt, e = self._start(PCF_METRICS)
        metrics = []
        if fmt & 0x100:
            (n,) = struct.unpack_from(e + "h", self.data, pos)
            for i in range(n):
                v = self.data[pos + 2 + 5 * i:pos + 7 + 5 * i]
                metrics.append(tuple(x - 0x80 for x in v))
        else:
            (n,) = struct.unpack_from(e + "i", self.data, pos)
            for i in range(n):
                metrics.append(struct.unpack_from(e + "hhhhh", self.data, pos + 4 + 12 * i))
        pos, fmt, e = self._start(PCF_BITMAPS)
        (n,) = struct.unpack_from(e + "i", self.data, pos)
        offsets = struct.unpack_from(e + "%di" % n, self.data, pos + 4)
        base = pos + 4 + 4 * n + 16
        pad = 1 << (fmt & 3)
        msb_bits = bool(fmt & 8)
        pos, fmt, e = self._start(PCF_BDF_ENCODINGS)
        min2, max2, min1, max1, _default = struct.unpack_from(e + "hhhhh", self.data, pos)
        result = {}
        for code in range(256):
            if min1 != 0 or not (min2 <= code <= max2):
                continue
            (index,) = struct.unpack_from(e + "H", self.data, pos + 10 + 2 * (code - min2))
            if index == 0xFFFF or index >= len(metrics):
                continue
            left, right, _width, g_ascent, g_descent = metrics[index]
            row_bytes = ((right - left + 7) // 8 + pad - 1) // pad * pad
            rows = [0] * 16
            for r in range(g_ascent + g_descent):
                y = ascent - g_ascent + r
                if not 0 <= y < 16:
                    continue
                start = base + offsets[index] + r * row_bytes
                for x in range(right - left):
                    byte = self.data[start + x // 8]
                    bit = (byte >> (7 - x % 8)) & 1 if msb_bits else (byte >> (x % 8)) & 1
                    col = left + x
                    if bit and 0 <= col < 8:
                        rows[y] |= 0x80 >> col
            result[code] = rows
        return result


# ---------------------------------------------------------------- bitmap 106: the glyph strip

def glyph_strip(font_path, out):
    glyphs = Pcf(font_path).glyphs()
    ink, shadow = 1, 2
    palette = [KEY, (255, 255, 255), (24, 24, 48)]
    width, height = 127 * 8, 16
    pixels = bytearray(width * height)
    for code in range(33, 127):
        rows = glyphs.get(code, [0] * 16)
        for y in range(16):
            for x in range(8):
                if rows[y] & (0x80 >> x):
                    pixels[y * width + code * 8 + x] = ink
        for y in range(16):
            for x in range(8):
                at = y * width + code * 8 + x
                if pixels[at] == 0 and x > 0 and y > 0 and rows[y - 1] & (0x80 >> (x - 1)):
                    pixels[at] = shadow
    for y in range(16):
        for x in range(3):
            pixels[y * width + 9 * 8 + x] = ink
    check_palette(palette)
    write_bmp8(os.path.join(out, "bitmap-106.bmp"), width, height, palette, pixels)
    return glyphs


# ---------------------------------------------------------------- colour quantizing

def quantize(rgb_pixels, colours=255):
    """Median cut of an RGB picture into a palette: entry 0 is KEY, the rest the picture's colours
    (each channel first cut to the precision a 5-6-5 display keeps). Returns (palette, indices)."""
    def reduce(c):
        r, g, b = c
        return (r & 0xF8 | r >> 5, g & 0xFC | g >> 6, b & 0xF8 | b >> 5)
    counts = {}
    for c in rgb_pixels:
        if c != KEY:
            c = reduce(c)
            counts[c] = counts.get(c, 0) + 1
    boxes = [list(counts.items())]
    while len(boxes) < colours:
        best, best_range, axis = None, 0, 0
        for i, box in enumerate(boxes):
            if len(box) < 2:
                continue
            for a in range(3):
                values = [c[a] for c, _ in box]
                spread = (max(values) - min(values)) * math.log2(1 + sum(n for _, n in box))
                if spread > best_range:
                    best, best_range, axis = i, spread, a
        if best is None:
            break
        box = sorted(boxes.pop(best), key=lambda cn: cn[0][axis])
        total, run, cut = sum(n for _, n in box), 0, 1
        for j, (_, n) in enumerate(box):
            run += n
            if run * 2 >= total:
                cut = min(max(j, 1), len(box) - 1)
                break
        boxes += [box[:cut], box[cut:]]
    palette = [KEY]
    for box in boxes:
        total = sum(n for _, n in box)
        palette.append(tuple(round(sum(c[a] * n for c, n in box) / total) for a in range(3)))
    nearest = {}
    indices = bytearray(len(rgb_pixels))
    for i, c in enumerate(rgb_pixels):
        if c == KEY:
            continue
        c = reduce(c)
        if c not in nearest:
            nearest[c] = min(range(1, len(palette)), key=lambda k: sum(
                (palette[k][a] - c[a]) ** 2 for a in range(3)))
        indices[i] = nearest[c]
    return palette, indices


def clamp(v):
    return max(0, min(255, int(round(v))))


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def ramp(stops, t):
    """Colour at t (0-1) along [(t0, colour), (t1, colour), ...]."""
    t = max(0.0, min(1.0, t))
    for (t0, c0), (t1, c1) in zip(stops, stops[1:]):
        if t <= t1:
            return mix(c0, c1, (t - t0) / (t1 - t0) if t1 > t0 else 0)
    return stops[-1][1]


class Lcg:
    """The generator's own deterministic random numbers."""
    def __init__(self, seed):
        self.seed = seed

    def next(self):
        self.seed = (self.seed * 1103515245 + 12345) & 0x7FFFFFFF
        return self.seed / 0x7FFFFFFF


# ---------------------------------------------------------------- bitmap 105: the title

def seg_dist(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy) if dx or dy else 0
    t = max(0.0, min(1.0, t))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def arc_dist(px, py, cx, cy, radius, a0, a1):
    """Distance to the arc of the circle from angle a0 to a1 (radians, y downward, a0 < a1)."""
    a = math.atan2(py - cy, px - cx)
    while a < a0:
        a += 2 * math.pi
    if a <= a1:
        return abs(math.hypot(px - cx, py - cy) - radius)
    ends = [(cx + radius * math.cos(t), cy + radius * math.sin(t)) for t in (a0, a1)]
    return min(math.hypot(px - ex, py - ey) for ex, ey in ends)


def title_word_strokes():
    """The centre lines of the word Vunt: segments and arcs, in title pixels."""
    top, xh, base = 56, 92, 150
    strokes = []
    x = 26
    strokes += [("seg", x, top, x + 30, base), ("seg", x + 60, top, x + 30, base)]
    x += 60 + 36
    strokes += [("seg", x, xh, x, base - 22), ("seg", x + 44, xh, x + 44, base),
                ("arc", x + 22, base - 22, 22, 0.0, math.pi)]
    x += 44 + 32
    strokes += [("seg", x, xh, x, base), ("seg", x + 44, xh + 22, x + 44, base),
                ("arc", x + 22, xh + 22, 22, math.pi, 2 * math.pi)]
    x += 44 + 32
    strokes += [("seg", x, top + 8, x, base - 16), ("arc", x + 16, base - 16, 16, math.pi / 2,
                                                     math.pi), ("seg", x - 14, xh, x + 22, xh)]
    return strokes


def word_distance(strokes, px, py, radius):
    d = 1e9
    for s in strokes:
        if s[0] == "seg":
            d = min(d, seg_dist(px, py, *s[1:]))
        else:
            d = min(d, arc_dist(px, py, *s[1:]))
    return d - radius


def title_picture(glyphs, out):
    width, height = 320, 240
    strokes = title_word_strokes()
    radius = 11
    fill = [(0.0, (255, 250, 190)), (0.45, (255, 200, 40)), (0.75, (255, 110, 20)),
            (1.0, (200, 30, 60))]
    outline, extrude = (16, 8, 40), (90, 20, 110)
    sub = subtitle_mask(glyphs, "SCREEN SAVER", 2)
    sub_w, sub_h = len(sub[0]), len(sub)
    sub_x, sub_y = (width - sub_w) // 2, 172
    rng = Lcg(105)
    sparkles = [(int(20 + rng.next() * 280), int(20 + rng.next() * 200), 2 + int(rng.next() * 4))
                for _ in range(9)]
    pixels = []
    for y in range(height):
        for x in range(width):
            d = word_distance(strokes, x + 0.5, y + 0.5, radius)
            if d < 0:
                gx = word_distance(strokes, x + 1.5, y + 0.5, radius) - d
                gy = word_distance(strokes, x + 0.5, y + 1.5, radius) - d
                light = -(gx * -0.6 + gy * -0.8)
                base = ramp(fill, (y - 50) / 105)
                if d > -4:
                    base = mix(base, (255, 255, 255) if light > 0 else (120, 20, 40), abs(light) * 0.55)
                pixels.append(tuple(clamp(v) for v in base))
            elif d < 3:
                pixels.append(outline)
            elif word_distance(strokes, x - 5.5, y - 5.5, radius) < 3:
                pixels.append(mix(extrude, (30, 5, 50), (y - 50) / 120))
            else:
                pixels.append(KEY)
    for y in range(sub_h):
        for x in range(sub_w):
            v = sub[y][x]
            if v:
                at = (sub_y + y) * width + sub_x + x
                pixels[at] = (240, 250, 255) if v == 2 else outline
    for sx, sy, size in sparkles:
        if pixels[sy * width + sx] != KEY:
            continue
        for k in range(-size, size + 1):
            for px, py in ((sx + k, sy), (sx, sy + k)):
                if 0 <= px < width and 0 <= py < height and pixels[py * width + px] == KEY:
                    pixels[py * width + px] = mix((255, 255, 255), (255, 230, 120), abs(k) / size)
    palette, indices = quantize([tuple(clamp(v) for v in p) for p in pixels])
    check_palette(palette)
    write_bmp8(os.path.join(out, "bitmap-105.bmp"), width, height, palette, indices)


def subtitle_mask(glyphs, text, scale):
    """Rows of 0 (none), 1 (outline) and 2 (ink) for text in the font, scaled and outlined."""
    w, h = len(text) * 8 * scale + 4, 16 * scale + 4
    ink = [[0] * w for _ in range(h)]
    for i, ch in enumerate(text):
        rows = glyphs.get(ord(ch), [0] * 16)
        for gy in range(16):
            for gx in range(8):
                if rows[gy] & (0x80 >> gx):
                    for dy in range(scale):
                        for dx in range(scale):
                            ink[2 + gy * scale + dy][2 + (i * 8 + gx) * scale + dx] = 1
    mask = [[0] * w for _ in range(h)]
    for y in range(h):
        for x in range(w):
            if ink[y][x]:
                mask[y][x] = 2
            elif any(ink[yy][xx] for yy in range(max(0, y - 2), min(h, y + 3))
                     for xx in range(max(0, x - 2), min(w, x + 3))):
                mask[y][x] = 1
    return mask


# ---------------------------------------------------------------- bitmap 107: the background

def background_picture(out):
    width, height, horizon = 320, 240, 150
    sky = [(0.0, (8, 4, 36)), (0.45, (48, 14, 96)), (0.8, (160, 40, 120)), (1.0, (255, 120, 90))]
    sun_c, sun_r = (160, 112), 62
    rng = Lcg(107)
    stars = {(int(rng.next() * width), int(rng.next() * 100)): 0.4 + 0.6 * rng.next()
             for _ in range(70)}
    ridge = [horizon - 18 - 10 * math.sin(x / 23.0) - 7 * math.sin(x / 9.0 + 1.3)
             - 14 * max(0.0, math.cos((x - 60) / 40.0)) - 16 * max(0.0, math.cos((x - 262) / 34.0))
             for x in range(width)]
    pixels = []
    for y in range(height):
        for x in range(width):
            if y < horizon:
                c = ramp(sky, y / horizon)
                if (x, y) in stars:
                    c = mix(c, (255, 255, 230), stars[(x, y)])
                dx, dy = x - sun_c[0], y - sun_c[1]
                dist = math.hypot(dx, dy)
                if dist < sun_r + 14:
                    c = mix(c, (255, 150, 120), 0.35 * (1 - max(0.0, dist - sun_r) / 14))
                stripe = dy > -26 and ((dy + 26) % 13) < 1 + (dy + 26) // 13
                if dist < sun_r and not stripe:
                    c = ramp([(0.0, (255, 240, 120)), (0.5, (255, 170, 60)), (1.0, (255, 50, 130))],
                             (dy + sun_r) / (2 * sun_r))
                if y > ridge[x]:
                    t = (y - ridge[x]) / max(1.0, horizon - ridge[x])
                    c = mix((120, 40, 140), (30, 8, 60), min(1.0, t * 3))
                pixels.append(c)
            else:
                pixels.append(floor_colour(x, y, horizon, width, height))
    palette, indices = quantize([tuple(clamp(v) for v in p) for p in pixels])
    check_palette(palette)
    write_bmp8(os.path.join(out, "bitmap-107.bmp"), width, height, palette, indices)


def floor_colour(x, y, horizon, width, height):
    depth = (y - horizon + 0.5) / (height - horizon)
    c = mix((50, 10, 70), (16, 2, 30), depth)
    reflect = max(0.0, 1 - abs(x - 160) / 70.0) * max(0.0, 1 - depth * 2.5)
    c = mix(c, (255, 110, 120), reflect * 0.45)
    z = 1.0 / depth
    line_z = abs(z * 4 - round(z * 4))
    h_line = max(0.0, 1 - line_z * 4 * depth * 6) if depth > 0.02 else 1.0
    u = (x - 160) / (depth * 40.0)
    v_line = max(0.0, 1 - abs(u - round(u)) * depth * 40.0 / 1.2)
    glow = max(h_line, v_line) * (0.35 + 0.65 * depth) * min(1.0, 0.25 + depth * 5)
    return mix(c, (0, 230, 255), glow)


# ---------------------------------------------------------------- TEXT 111: the default text

TEXT_SIZE, TEXT_COLUMNS = 9473, 32


def default_text(out):
    """Wraps tools/default_text.txt to short lines with CR LF ends, closed by a line of "~ " that
    brings the text to exactly TEXT_SIZE bytes."""
    source = open(os.path.join(os.path.dirname(__file__), "default_text.txt"), encoding="ascii")
    lines = []
    for line in source.read().split("\n"):
        if line.startswith("#"):
            continue
        lines += textwrap.wrap(line, TEXT_COLUMNS) if line.strip() else [""]
    while lines and not lines[-1]:
        lines.pop()
    lines.append("")
    deficit = TEXT_SIZE - sum(len(l) + 2 for l in lines)
    while deficit - 2 > TEXT_COLUMNS:
        lines.append("")
        deficit -= 2
    if deficit < 2:
        raise SystemExit("default text is %d bytes too long" % (2 - deficit))
    lines.append(("~ " * TEXT_COLUMNS)[:deficit - 2].rstrip().ljust(deficit - 2, "~"))
    data = "".join(l + "\r\n" for l in lines).encode("ascii")
    assert len(data) == TEXT_SIZE and all(b < 128 for b in data)
    with open(os.path.join(out, "text-111.txt"), "wb") as f:
        f.write(data)


# ---------------------------------------------------------------- WAVE 118: the key click

WAVE_RATE, WAVE_SAMPLES = 22050, 1962  # 3924 data bytes of 16-bit mono


def click_sound(out):
    """A short, soft key click: a filtered noise tick over a low, quickly fading knock."""
    rng = Lcg(118)
    samples, low = [], 0.0
    for i in range(WAVE_SAMPLES):
        t = i / WAVE_RATE
        noise = rng.next() * 2 - 1
        low += (noise - low) * 0.35
        tick = low * math.exp(-t / 0.004) * 0.55
        knock = math.sin(2 * math.pi * 190 * t) * math.exp(-t / 0.018) * 0.30
        body = math.sin(2 * math.pi * 1250 * t) * math.exp(-t / 0.006) * 0.12
        attack = min(1.0, i / 12)
        fade = min(1.0, (WAVE_SAMPLES - i) / 200)
        samples.append(int(max(-1, min(1, (tick + knock + body) * attack * fade)) * 20000))
    data = struct.pack("<%dh" % len(samples), *samples)
    fmt = struct.pack("<HHIIHHH", 1, 1, WAVE_RATE, WAVE_RATE * 2, 2, 16, 0)
    body = (b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"fact" +
            struct.pack("<II", 4, len(samples)) + b"data" + struct.pack("<I", len(data)) + data)
    wave = b"RIFF" + struct.pack("<I", len(body)) + body
    assert len(fmt) == 18 and len(data) == 3924 and len(wave) == 3982
    with open(os.path.join(out, "wave-118.wav"), "wb") as f:
        f.write(wave)


# ---------------------------------------------------------------- Sound 115: the default music

MIDI_SIZE, PPQ, BAR = 919, 96, 384
# Eight bars in A minor: (bar, start eighth, length in eighths, note) for the lead.
MELODY = [
    (0, 0, 2, 69), (0, 2, 1, 72), (0, 3, 1, 76), (0, 4, 2, 74), (0, 6, 2, 72),
    (1, 0, 3, 69), (1, 3, 1, 67), (1, 4, 2, 69), (1, 6, 2, 72),
    (2, 0, 2, 67), (2, 2, 2, 76), (2, 4, 1, 74), (2, 5, 1, 72), (2, 6, 2, 74),
    (3, 0, 4, 71), (3, 4, 2, 67),
    (4, 0, 1, 69), (4, 1, 1, 72), (4, 2, 1, 76), (4, 3, 1, 81), (4, 4, 2, 79), (4, 6, 2, 76),
    (5, 0, 2, 77), (5, 2, 1, 76), (5, 3, 1, 74), (5, 4, 2, 72), (5, 6, 2, 69),
    (6, 0, 2, 71), (6, 2, 2, 74), (6, 4, 2, 79), (6, 6, 1, 77), (6, 7, 1, 74),
    (7, 0, 6, 76), (7, 6, 2, 68),
]
BASS_ROOTS = [45, 41, 48, 43, 45, 41, 43, 40]
CHORDS = [(57, 60, 64), (53, 57, 60), (55, 60, 64), (55, 59, 62), (57, 60, 64), (53, 57, 60),
          (55, 59, 62), (56, 59, 64)]


def vlq(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.append(0x80 | (n & 0x7F))
        n >>= 7
    return bytes(reversed(out))


def music_events():
    """(tick, order, bytes) of the tune: note-offs sort before note-ons at the same tick."""
    events = []

    def note(channel, tick, length, key, velocity):
        events.append((tick, 1, bytes([0x90 | channel, key, velocity])))
        events.append((tick + length, 0, bytes([0x90 | channel, key, 0])))

    for bar, start, length, key in MELODY:
        note(0, bar * BAR + start * 48, length * 48 - 8, key, 84)
    for bar, root in enumerate(BASS_ROOTS):
        for beat, key in enumerate((root, root, root + 12, root + 7)):
            note(1, bar * BAR + beat * PPQ, PPQ - 16, key, 76)
    for bar, chord in enumerate(CHORDS):
        for key in chord:
            note(2, bar * BAR, BAR - 4, key, 44)
    for bar in range(8):
        for beat in ((0, 1, 2, 3) if bar % 2 else (0, 2)):
            note(9, bar * BAR + beat * PPQ, 24, 38 if beat % 2 else 36, 70 if beat % 2 else 90)
    return sorted(events)


def default_music(out):
    head = [(0, 0, b"\xff\x51\x03" + (500000).to_bytes(3, "big")),
            (0, 0, b"\xff\x58\x04\x04\x02\x18\x08"),
            (0, 0, bytes([0xC0, 80])), (0, 0, bytes([0xC1, 38])), (0, 0, bytes([0xC2, 89])),
            (0, 0, bytes([0xB0, 7, 84])), (0, 0, bytes([0xB1, 7, 110])), (0, 0, bytes([0xB2, 7, 90]))]

    def encode(text):
        track, tick, status = bytearray(), 0, None
        meta = b"\xff\x01" + vlq(len(text)) + text
        for when, _, data in [(0, 0, meta)] + head + music_events():
            track += vlq(when - tick)
            tick = when
            if data[0] == status and data[0] < 0xF0:
                track += data[1:]
            else:
                track += data
                status = data[0] if data[0] < 0xF0 else None
        track += vlq(8 * BAR - tick) + b"\xff\x2f\x00"
        return (b"MThd" + struct.pack(">IHHH", 6, 0, 1, PPQ) + b"MTrk" +
                struct.pack(">I", len(track)) + bytes(track))

    text = b"Vunt - night shift. An original loop for Vunt Screen Saver."
    size = len(encode(b""))
    if size + 1 > MIDI_SIZE or MIDI_SIZE - size > 127 + 1:
        raise SystemExit("the tune is %d bytes; adjust it to fit %d" % (size, MIDI_SIZE))
    pad = MIDI_SIZE - size
    data = encode((text + b" " * 128)[:pad].rstrip().ljust(pad, b"."))
    assert len(data) == MIDI_SIZE, len(data)
    with open(os.path.join(out, "sound-115.mid"), "wb") as f:
        f.write(data)


# ---------------------------------------------------------------- the built-in model

MODEL_OUTLINE = [(-48, -64), (-30, -64), (0, -18), (30, -64), (50, -64), (8, -4), (49, 64),
                 (34, 64), (2, 12), (-34, 64), (-54, 64), (-10, -4)]


def builtin_model(out):
    """The built-in wire-frame model in the model file's own form: a twelve-corner outline at
    z = 10 and at z = -10, the front ring, the connectors and the back ring."""
    vertices = [(x, y, 10) for x, y in MODEL_OUTLINE] + [(x, y, -10) for x, y in MODEL_OUTLINE]
    edges = ([(i, (i + 1) % 12) for i in range(12)] + [(i, i + 12) for i in range(12)] +
             [(12 + i, 12 + (i + 1) % 12) for i in range(12)])
    lines = [str(len(vertices))] + ["%d %d %d" % v for v in vertices]
    lines += [str(len(edges))] + ["%d %d" % e for e in edges]
    with open(os.path.join(out, "model-125.txt"), "wb") as f:
        f.write("".join(l + "\r\n" for l in lines).encode("ascii"))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--font", default="/usr/share/fonts/X11/misc/8x16.pcf.gz")
    parser.add_argument("--out", default=os.path.join(os.path.dirname(__file__), "..", "resources"))
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    glyphs = glyph_strip(args.font, args.out)
    title_picture(glyphs, args.out)
    background_picture(args.out)
    default_text(args.out)
    click_sound(args.out)
    default_music(args.out)
    builtin_model(args.out)


if __name__ == "__main__":
    main()
