#!/usr/bin/env python3
"""Compares a capture of the ZEK window with the headless front end's picture of the same screen.

The capture is a binary PPM of the X screen or of the window alone; the
window's position and size on it are given as X,Y,W,H, or as "all" when the
capture is the window's inside itself, or as "above:N" for the window's inside
but its N lowest rows (where a replay shows its time bar). The 640x350 picture fills the largest
rectangle of its proportions centred in the window (1280:875, pixels 1.25 times
as tall as wide; with --aspect 4:3, 4:3); each source pixel is sampled at the
centre of its share of that rectangle and compared with the headless PNG.

  window_compare.py compare CAPTURE.ppm X,Y,W,H EXPECTED.png [--tolerance FRACTION] [--cursor] [--aspect 4:3]
      exit 0 when the pictures agree. --cursor accepts a blinking input cursor:
      differences that all lie on the underline of one cell and show colour 7.
      --tolerance accepts that fraction of differing pixels (a moving instrument).
      On a mismatch the sampled window picture is written beside the capture.
  window_compare.py pick CAPTURE.ppm X,Y,W,H CANDIDATE.png...
      prints the first candidate that agrees (with --cursor rules), exit 1 if none.
  window_compare.py bar CAPTURE.ppm
      prints the words of a replay's time bar at the foot of a capture of the
      window's inside (the session time first, as "H:MM:SS.s"), read with the
      program's own font (src/console/font_8x14.cpp); "?" for a cell that is
      no character of it.
  window_compare.py ring CAPTURE.ppm
      prints the width and height, in capture pixels, of the compass card's
      outer ring: the extent of the dark grey (555555) pixels, which only the
      two outer rings and figures inside them have on the run screen.

Standard library only, and ImageMagick's convert to read the PNGs.
"""

import operator
import os
import re
import subprocess
import sys

WIDTH, HEIGHT = 640, 350
CELL_WIDTH, CELL_HEIGHT = 8, 14
CURSOR_LINES = (11, 12)
CURSOR_RGB = (0xAA, 0xAA, 0xAA)


def read_ppm(path):
    with open(path, "rb") as f:
        return parse_ppm(f.read(), path)


def parse_ppm(data, path):
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            while data[pos:pos + 1] not in (b"\n", b""):
                pos += 1
            continue
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    if fields[0] != b"P6" or int(fields[3]) != 255:
        raise ValueError(f"{path}: not an 8-bit binary PPM")
    width, height = int(fields[1]), int(fields[2])
    pixels = data[pos + 1:pos + 1 + width * height * 3]
    if len(pixels) != width * height * 3:
        raise ValueError(f"{path}: PPM is cut short")
    return width, height, pixels


def read_png(path):
    """Width, height and RGB bytes of a PNG, converted by ImageMagick."""
    ppm = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], check=True, capture_output=True).stdout
    return parse_ppm(ppm, path)


# Width and height of the shown picture at twice the picture's width.
SHOWN = {"round": (1280, 875), "4:3": (1280, 960)}
RING_RGB = b"\x55\x55\x55"


def letterbox(x, y, w, h, aspect):
    """The rectangle of the picture's proportions the window shows it in, in capture coordinates."""
    sw, sh = SHOWN[aspect]
    w, h = max(w, 1), max(h, 1)
    if w * sh <= h * sw:
        width, height = w, max(1, (w * sh + sw // 2) // sw)
    else:
        width, height = max(1, (h * sw + sh // 2) // sh), h
    return x + (w - width) // 2, y + (h - height) // 2, width, height


# The time bar: its rows at the window's foot, and where its words are drawn in them.
BAR_ROWS, BAR_TEXT_TOP, BAR_TEXT_LEFT = 22, 7, 4
BAR_WORDS_RGB = b"\xaa\xaa\xaa"
FONT_SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "src", "console", "font_8x14.cpp")


def font_glyphs():
    """The program's glyphs: {14 row bytes: character}, from the font's source table."""
    glyphs = {}
    with open(FONT_SOURCE, encoding="utf-8") as f:
        for line in f:
            found = re.match(r"\s*\{((?:0x[0-9A-Fa-f]{2},?\s*){14})\},\s*//\s*(\d+)", line)
            if found:
                rows = bytes(int(v, 16) for v in re.findall(r"0x([0-9A-Fa-f]{2})", found.group(1)))
                glyphs.setdefault(rows, chr(int(found.group(2))))
    if len(glyphs) < 90:
        raise ValueError(f"{FONT_SOURCE}: not the font's table")
    return glyphs


def bar_words(capture):
    """The words the time bar shows in a capture of the window's inside."""
    cw, ch, pixels = capture
    glyphs = font_glyphs()
    top = ch - BAR_ROWS + BAR_TEXT_TOP
    text = []
    for left in range(BAR_TEXT_LEFT, cw - CELL_WIDTH + 1, CELL_WIDTH):
        rows = bytearray()
        for line in range(CELL_HEIGHT):
            bits = 0
            for bit in range(CELL_WIDTH):
                i = ((top + line) * cw + left + bit) * 3
                if pixels[i:i + 3] == BAR_WORDS_RGB:
                    bits |= 0x80 >> bit
            rows.append(bits)
        text.append(glyphs.get(bytes(rows), "?"))
    return "".join(text).rstrip()


def ring_extent(capture):
    """Width and height of the box around every dark grey pixel of the capture."""
    cw, ch, pixels = capture
    left, right, top, bottom = cw, -1, ch, -1
    row_bytes = cw * 3
    for row in range(ch):
        line = pixels[row * row_bytes:(row + 1) * row_bytes]
        first = -1
        at = line.find(RING_RGB)
        while at >= 0 and at % 3 != 0:
            at = line.find(RING_RGB, at + 1)
        if at < 0:
            continue
        first = at // 3
        last = line.rfind(RING_RGB)
        while last >= 0 and last % 3 != 0:
            last = line.rfind(RING_RGB, 0, last + 2)
        left, right = min(left, first), max(right, last // 3)
        top, bottom = min(top, row), max(bottom, row)
    if right < 0:
        raise ValueError("no dark grey pixel in the capture: not the run screen")
    return right - left + 1, bottom - top + 1


def sample(capture, geometry, aspect):
    cw, ch, pixels = capture
    rx, ry, rw, rh = letterbox(*geometry, aspect)
    columns = [rx + int((column + 0.5) * rw / WIDTH) for column in range(WIDTH)]
    rows = [ry + int((row + 0.5) * rh / HEIGHT) for row in range(HEIGHT)]
    if not (all(0 <= sx < cw for sx in columns) and all(0 <= sy < ch for sy in rows)):
        raise ValueError("the window lies partly outside the capture")
    # The bytes of each sampled pixel in its capture row, picked in one call per row.
    pick = operator.itemgetter(*(sx * 3 + channel for sx in columns for channel in range(3)))
    out = bytearray()
    for sy in rows:
        out += bytes(pick(pixels[sy * cw * 3:(sy + 1) * cw * 3]))
    return bytes(out)


def differences(sampled, expected):
    """The (row, column) of every pixel that differs, row by row; rows alike are skipped whole."""
    diff = []
    row_bytes = WIDTH * 3
    for row in range(HEIGHT):
        start = row * row_bytes
        if sampled[start:start + row_bytes] == expected[start:start + row_bytes]:
            continue
        for i in range(start, start + row_bytes, 3):
            if sampled[i:i + 3] != expected[i:i + 3]:
                diff.append((row, (i - start) // 3))
    return diff


def only_cursor(diff, sampled):
    """True when every difference is the lit underline of one and the same cell."""
    cells = {(r // CELL_HEIGHT, c // CELL_WIDTH) for r, c in diff}
    if len(cells) != 1:
        return False
    for r, c in diff:
        if r % CELL_HEIGHT not in CURSOR_LINES:
            return False
        i = (r * WIDTH + c) * 3
        if tuple(sampled[i:i + 3]) != CURSOR_RGB:
            return False
    return True


def agreement(diff, sampled, cursor, tolerance):
    """How the pictures agree ("" for not at all)."""
    if not diff:
        return "identical"
    if cursor and only_cursor(diff, sampled):
        return f"identical but for the input cursor's underline ({len(diff)} pixels)"
    if len(diff) <= tolerance * WIDTH * HEIGHT:
        return f"{len(diff)} pixels differ, within the tolerance of {tolerance:g}"
    return ""


def write_ppm(path, pixels):
    with open(path, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (WIDTH, HEIGHT))
        f.write(pixels)


def load_expected(path):
    width, height, pixels = read_png(path)
    if (width, height) != (WIDTH, HEIGHT):
        raise ValueError(f"{path}: {width}x{height}, not {WIDTH}x{HEIGHT}")
    return pixels


def main(argv):
    args = [a for a in argv[1:] if not a.startswith("--")]
    cursor = "--cursor" in argv
    aspect = "round"
    if "--aspect" in argv:
        aspect = argv[argv.index("--aspect") + 1]
        args.remove(aspect)
        if aspect not in SHOWN:
            print(f"window_compare.py: --aspect takes 4:3, not {aspect}", file=sys.stderr)
            return 2
    tolerance = 0.0
    if "--tolerance" in argv:
        tolerance = float(argv[argv.index("--tolerance") + 1])
        args.remove(argv[argv.index("--tolerance") + 1])
    if len(args) == 2 and args[0] == "bar":
        print(bar_words(read_ppm(args[1])))
        return 0
    if len(args) == 2 and args[0] == "ring":
        width, height = ring_extent(read_ppm(args[1]))
        print(f"{width} {height}")
        return 0
    if len(args) < 4 or args[0] not in ("compare", "pick"):
        print(__doc__, file=sys.stderr)
        return 2
    command, capture_path, geometry_text = args[0], args[1], args[2]
    capture = read_ppm(capture_path)
    if geometry_text == "all":
        geometry = (0, 0, capture[0], capture[1])
    elif geometry_text.startswith("above:"):
        # The window's inside but the given number of rows at its foot (a replay's time bar).
        geometry = (0, 0, capture[0], capture[1] - int(geometry_text[len("above:"):]))
    else:
        geometry = tuple(int(v) for v in geometry_text.split(","))
    sampled = sample(capture, geometry, aspect)

    if command == "pick":
        for candidate in args[3:]:
            diff = differences(sampled, load_expected(candidate))
            if agreement(diff, sampled, True, 0.0):
                print(candidate)
                return 0
        return 1

    diff = differences(sampled, load_expected(args[3]))
    how = agreement(diff, sampled, cursor, tolerance)
    if how:
        print(f"same: {capture_path} and {args[3]}: {how}")
        return 0
    seen = capture_path.rsplit(".", 1)[0] + ".sampled.ppm"
    write_ppm(seen, sampled)
    first = ", ".join(f"row {r} column {c}" for r, c in diff[:5])
    print(f"DIFFERENT: {capture_path} vs {args[3]}: {len(diff)} of {WIDTH * HEIGHT} pixels differ "
          f"(first: {first}); the sampled window picture is {seen}", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
