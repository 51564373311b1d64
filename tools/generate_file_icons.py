#!/usr/bin/env python3
"""Generates library/gui/YFileIconImages.h and library/gui/YFileIconImages.cpp, the nine built-in
pictures that file lists and directory trees show beside a path (see library/gui/YFileIcon.h).

Each picture is 32 x 32 pixels, drawn at 16 x 16 (display divisor 2), made of a few plain shapes
with hard edges: rectangles, triangles and discs in flat colours on a transparent background.

    home       a house: roof, walls and a door
    documents  a folder with a written sheet standing in it
    Downloads  a folder with an arrow pointing down into it
    desktop    a monitor on its stand
    folder     a plain folder
    audio      a page with a musical note
    image      a page with a sun and a mountain
    text       a page with lines of writing
    file       a plain page with a folded corner

Every picture is stored as a YIMG image of type 0: the 36-byte little-endian header ("YIMG",
width, height, frame rows 0, type 0, colour size = length of the zlib stream, alpha size 0, two
reserved fields -1) followed by one zlib stream of the pixels, 4 bytes each in the order B, G, R,
A, rows top to bottom. The output depends only on this script and Python's zlib.

Usage: python3 tools/generate_file_icons.py [output folder]   (default: library/gui)
"""

import os
import struct
import sys
import zlib

SIZE = 32

# Colours as (R, G, B, A).
CLEAR = (0, 0, 0, 0)
FOLDER_FILL = (0xF2, 0xC1, 0x4E, 0xFF)
FOLDER_BACK = (0xD9, 0xA2, 0x2E, 0xFF)
FOLDER_EDGE = (0x9C, 0x6B, 0x10, 0xFF)
PAGE_FILL = (0xFC, 0xFC, 0xFC, 0xFF)
PAGE_EDGE = (0x70, 0x70, 0x70, 0xFF)
PAGE_FOLD = (0xD8, 0xD8, 0xD8, 0xFF)
INK = (0x50, 0x5A, 0x66, 0xFF)
BLUE = (0x2F, 0x6F, 0xC8, 0xFF)
DARK_BLUE = (0x1E, 0x3E, 0x72, 0xFF)
SKY = (0x9F, 0xD0, 0xF5, 0xFF)
SUN = (0xF5, 0xC2, 0x1B, 0xFF)
GREEN = (0x3E, 0x9A, 0x4A, 0xFF)
ROOF = (0xC4, 0x45, 0x3A, 0xFF)
ROOF_EDGE = (0x7E, 0x24, 0x1C, 0xFF)
WALL = (0xF1, 0xE6, 0xD0, 0xFF)
WALL_EDGE = (0x7A, 0x6A, 0x52, 0xFF)
DOOR = (0x8A, 0x5A, 0x2B, 0xFF)
SCREEN = (0x3B, 0x8E, 0xDB, 0xFF)
CASE = (0x4A, 0x4F, 0x57, 0xFF)
STAND = (0x8C, 0x92, 0x99, 0xFF)


class Canvas:
    def __init__(self):
        self.pixels = [[CLEAR] * SIZE for _ in range(SIZE)]

    def put(self, x, y, colour):
        if 0 <= x < SIZE and 0 <= y < SIZE:
            self.pixels[y][x] = colour

    def rect(self, left, top, right, bottom, colour):
        """Fills the pixels left..right, top..bottom (inclusive)."""
        for y in range(top, bottom + 1):
            for x in range(left, right + 1):
                self.put(x, y, colour)

    def frame(self, left, top, right, bottom, fill, edge):
        """A filled rectangle with a one-pixel border."""
        self.rect(left, top, right, bottom, edge)
        self.rect(left + 1, top + 1, right - 1, bottom - 1, fill)

    def polygon(self, points, colour):
        """Fills the pixels whose centres lie inside the polygon (even-odd rule)."""
        for y in range(SIZE):
            for x in range(SIZE):
                if inside(points, x + 0.5, y + 0.5):
                    self.put(x, y, colour)

    def disc(self, cx, cy, radius, colour):
        """Fills the pixels whose centres lie within radius of (cx, cy)."""
        for y in range(SIZE):
            for x in range(SIZE):
                if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= radius * radius:
                    self.put(x, y, colour)

    def bgra(self):
        out = bytearray()
        for row in self.pixels:
            for r, g, b, a in row:
                out += bytes((b, g, r, a))
        return bytes(out)


def inside(points, px, py):
    result = False
    j = len(points) - 1
    for i in range(len(points)):
        xi, yi = points[i]
        xj, yj = points[j]
        if (yi > py) != (yj > py) and px < (xj - xi) * (py - yi) / (yj - yi) + xi:
            result = not result
        j = i
    return result


# --- The shapes shared by several pictures -----------------------------------------------------

def draw_folder(c):
    # The tab at the back, then the front of the folder.
    c.frame(2, 6, 13, 11, FOLDER_BACK, FOLDER_EDGE)
    c.frame(2, 9, 29, 27, FOLDER_FILL, FOLDER_EDGE)


def draw_page(c):
    # A page with its top right corner folded over.
    c.polygon([(6, 2), (20, 2), (27, 9), (27, 30), (6, 30)], PAGE_EDGE)
    c.polygon([(7, 3), (20, 3), (26, 9), (26, 29), (7, 29)], PAGE_FILL)
    c.polygon([(19, 2), (19, 10), (27, 10)], PAGE_EDGE)
    c.polygon([(20, 3.5), (20, 9), (25.5, 9)], PAGE_FOLD)


# --- The nine pictures -------------------------------------------------------------------------

def draw_home(c):
    c.frame(7, 14, 24, 29, WALL, WALL_EDGE)
    c.polygon([(16, 2), (30, 16), (2, 16)], ROOF_EDGE)
    c.polygon([(16, 4), (27, 15), (5, 15)], ROOF)
    c.rect(14, 20, 18, 28, DOOR)
    c.rect(9, 18, 11, 20, SKY)
    c.rect(20, 18, 22, 20, SKY)


def draw_documents(c):
    c.frame(2, 6, 13, 11, FOLDER_BACK, FOLDER_EDGE)
    c.frame(8, 3, 24, 20, PAGE_FILL, PAGE_EDGE)
    for y in (6, 9, 12):
        c.rect(11, y, 21, y, INK)
    c.frame(2, 13, 29, 27, FOLDER_FILL, FOLDER_EDGE)


def draw_downloads(c):
    draw_folder(c)
    c.rect(14, 11, 17, 18, DARK_BLUE)
    c.polygon([(9, 18), (23, 18), (16, 25)], DARK_BLUE)


def draw_desktop(c):
    c.frame(2, 4, 29, 22, SCREEN, CASE)
    c.rect(3, 21, 28, 21, CASE)
    c.rect(14, 23, 17, 26, STAND)
    c.rect(9, 27, 22, 28, STAND)


def draw_audio(c):
    draw_page(c)
    # A quaver: head, stem and flag.
    c.disc(13.5, 23.5, 3.2, BLUE)
    c.rect(15, 11, 16, 23, BLUE)
    c.polygon([(15, 11), (21, 14), (21, 17), (16.5, 14.5)], BLUE)


def draw_image(c):
    draw_page(c)
    c.rect(9, 12, 24, 26, SKY)
    c.disc(20, 16, 2.6, SUN)
    c.polygon([(9, 27), (9, 22), (14, 16), (20, 23), (24, 20), (24, 27)], GREEN)


def draw_text(c):
    draw_page(c)
    for y, right in ((7, 17), (11, 23), (14, 23), (17, 23), (20, 23), (23, 23), (26, 18)):
        c.rect(10, y, right, y, INK)


def draw_file(c):
    draw_page(c)


# Picture name, the C++ name part, and the drawing; the order is the order of YFileIconKind.
PICTURES = [
    ("home", "Home", draw_home),
    ("documents", "Documents", draw_documents),
    ("Downloads", "Downloads", draw_downloads),
    ("desktop", "Desktop", draw_desktop),
    ("folder", "Folder", draw_folder),
    ("audio", "Audio", draw_audio),
    ("image", "Image", draw_image),
    ("text", "Text", draw_text),
    ("file", "File", draw_file),
]


def yimg_type0(canvas):
    compressed = zlib.compress(canvas.bgra(), 9)
    header = b"YIMG" + struct.pack("<iiiiiiii", SIZE, SIZE, 0, 0, len(compressed), 0, -1, -1)
    assert len(header) == 36
    return header + compressed


def byte_lines(data):
    lines = []
    for start in range(0, len(data), 16):
        chunk = data[start:start + 16]
        lines.append("    " + ", ".join("0x%02X" % b for b in chunk) + ",")
    return "\n".join(lines)


HEADER = """// Generated by tools/generate_file_icons.py; edit the script, not this file.
#pragma once

#include <cstdint>

namespace corvale
{{

// The kinds of built-in file picture, in the order of kFileIconImages.
enum YFileIconKind : int32_t
{{
{kinds}
    kFileIconKindCount = {count},
}};

// One built-in picture: the bytes of a YIMG image of 32 x 32 pixels, drawn at 16 x 16.
struct YFileIconImage
{{
    const uint8_t* bytes;
    int32_t byteCount;
}};

// The built-in pictures of file lists and directory trees, indexed by YFileIconKind. Constant
// data, readable from any thread; GetFileIcon (gui/YFileIcon.h) decodes them on first use.
extern const YFileIconImage kFileIconImages[kFileIconKindCount];

}} // namespace corvale
"""

SOURCE = """// Generated by tools/generate_file_icons.py; edit the script, not this file.
// The nine built-in file pictures as YIMG images of type 0 (zlib-compressed B, G, R, A pixels).
#include "gui/YFileIconImages.h"

namespace corvale
{{
namespace
{{

{arrays}
}} // namespace

const YFileIconImage kFileIconImages[kFileIconKindCount] = {{
{table}
}};

}} // namespace corvale
"""


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "library", "gui")

    kinds = []
    arrays = []
    table = []
    for name, part, draw in PICTURES:
        canvas = Canvas()
        draw(canvas)
        blob = yimg_type0(canvas)
        kinds.append("    kFileIcon%s, // %s" % (part, name))
        arrays.append("// %s\nconst uint8_t k%sIconBytes[%d] = {\n%s\n};\n" % (name, part, len(blob), byte_lines(blob)))
        table.append("    {k%sIconBytes, static_cast<int32_t>(sizeof(k%sIconBytes))}," % (part, part))

    header = HEADER.format(kinds="\n".join(kinds), count=len(PICTURES))
    source = SOURCE.format(arrays="\n".join(arrays), table="\n".join(table))
    with open(os.path.join(folder, "YFileIconImages.h"), "w", newline="\n") as f:
        f.write(header)
    with open(os.path.join(folder, "YFileIconImages.cpp"), "w", newline="\n") as f:
        f.write(source)


if __name__ == "__main__":
    main()
