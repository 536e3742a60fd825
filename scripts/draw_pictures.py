#!/usr/bin/env python3
"""Draws the program's pictures: the two logo bitmaps of the window (8-bit palette BMP),
the 16-colour 32 x 32 icon MAINICON (ICO) and larger PNG renderings of it for menus.

The outputs are committed; run this only to change them:  python3 scripts/draw_pictures.py
"""
import os
import re
import struct
import zlib

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), ".."))


def project_version():
    """The version, from where it is written once: the top-level CMakeLists.txt's project()."""
    with open(os.path.join(ROOT, "CMakeLists.txt")) as cmake:
        found = re.search(r"^project\(Kurswandler VERSION (\d+\.\d+\.\d+\.\d+)[ )]", cmake.read(), re.MULTILINE)
    if not found:
        raise SystemExit("no version in CMakeLists.txt's project()")
    return found.group(1)

# A 5 x 7 pixel font for the letters the pictures use; '#' is ink.
GLYPHS = {
    "A": [" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"],
    "D": ["#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "],
    "E": ["#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"],
    "K": ["#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"],
    "P": ["#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "],
    "U": ["#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "],
    "V": ["#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "],
    "a": ["     ", "     ", " ### ", "    #", " ####", "#   #", " ####"],
    "c": ["     ", "     ", " ### ", "#    ", "#    ", "#    ", " ### "],
    "d": ["    #", "    #", " ####", "#   #", "#   #", "#   #", " ####"],
    "e": ["     ", "     ", " ### ", "#   #", "#####", "#    ", " ### "],
    "g": ["     ", " ####", "#   #", "#   #", " ####", "    #", " ### "],
    "h": ["#    ", "#    ", "#### ", "#   #", "#   #", "#   #", "#   #"],
    "i": ["  #  ", "     ", " ##  ", "  #  ", "  #  ", "  #  ", " ### "],
    "l": [" ##  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "],
    "m": ["     ", "     ", "## # ", "# # #", "# # #", "# # #", "# # #"],
    "n": ["     ", "     ", "#### ", "#   #", "#   #", "#   #", "#   #"],
    "o": ["     ", "     ", " ### ", "#   #", "#   #", "#   #", " ### "],
    "r": ["     ", "     ", "# ## ", "##  #", "#    ", "#    ", "#    "],
    "s": ["     ", "     ", " ####", "#    ", " ### ", "    #", "#### "],
    "t": [" #   ", " #   ", "#### ", " #   ", " #   ", " #  #", "  ## "],
    "u": ["     ", "     ", "#   #", "#   #", "#   #", "#  ##", " ## #"],
    "v": ["     ", "     ", "#   #", "#   #", "#   #", " # # ", "  #  "],
    "w": ["     ", "     ", "#   #", "#   #", "# # #", "# # #", " # # "],
    "0": [" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "],
    "1": ["  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "],
    "-": ["     ", "     ", "     ", "#####", "     ", "     ", "     "],
    ".": ["     ", "     ", "     ", "     ", "     ", " ##  ", " ##  "],
    " ": ["     "] * 7,
}


def text_width(text, scale):
    return len(text) * 6 * scale - scale


def draw_text(pixels, width, text, left, top, scale, colour):
    for index, char in enumerate(text):
        glyph = GLYPHS[char]
        for row, line in enumerate(glyph):
            for column, ink in enumerate(line):
                if ink != "#":
                    continue
                for dy in range(scale):
                    for dx in range(scale):
                        x = left + (index * 6 + column) * scale + dx
                        y = top + row * scale + dy
                        pixels[y * width + x] = colour


def write_bmp8(path, width, height, palette, pixels):
    """An uncompressed 8-bit bitmap with a full 256-entry palette, rows bottom-up."""
    palette = palette + [(0, 0, 0)] * (256 - len(palette))
    stride = (width + 3) // 4 * 4
    image = bytearray()
    for y in range(height - 1, -1, -1):
        row = bytes(pixels[y * width:(y + 1) * width])
        image += row + b"\0" * (stride - width)
    offset = 14 + 40 + 256 * 4
    header = struct.pack("<2sIHHI", b"BM", offset + len(image), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, len(image), 3780, 3780, 256, 256)
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)
    with open(path, "wb") as out:
        out.write(header + info + table + image)


def logo_palette():
    # 0 white, 1..64 a blue gradient, 65 gold, 66 dark blue ink, 67 light grey.
    palette = [(255, 255, 255)]
    for i in range(64):
        palette.append((20 + i, 40 + i * 2, 120 + i * 2))
    palette += [(230, 180, 40), (10, 20, 70), (225, 225, 225)]
    return palette


def draw_logo_large():
    width, height = 215, 84
    pixels = [0] * (width * height)
    for y in range(height):
        for x in range(width):
            pixels[y * width + x] = 1 + (x * 63) // (width - 1)
    for x in range(width):  # gold rules above and below the name
        pixels[6 * width + x] = 65
        pixels[(height - 7) * width + x] = 65
    name = "Kurswandler"
    draw_text(pixels, width, name, (width - text_width(name, 3)) // 2, 14, 3, 65)
    line = "Euro-Umrechner"
    draw_text(pixels, width, line, (width - text_width(line, 2)) // 2, 42, 2, 0)
    version = "Version " + project_version()
    draw_text(pixels, width, version, (width - text_width(version, 1)) // 2, 63, 1, 67)
    return width, height, pixels


def draw_logo_small():
    width, height = 200, 50
    pixels = [67] * (width * height)
    for x in range(width):
        pixels[x] = pixels[(height - 1) * width + x] = 66
    for y in range(height):
        pixels[y * width] = pixels[y * width + width - 1] = 66
    line = "Programmiert von den Autoren"
    draw_text(pixels, width, line, (width - text_width(line, 1)) // 2, 8, 1, 66)
    name = "Kurswandler"
    draw_text(pixels, width, name, (width - text_width(name, 2)) // 2, 22, 2, 65)
    return width, height, pixels


# The icon: a stack of gold coins seen from the side, with one coin lying on top, in a
# coordinate space of 0..1 so that every size draws the same picture.
COIN_COLOURS = {
    "rim": (120, 80, 10),
    "side": (200, 140, 20),
    "face": (240, 190, 40),
    "shine": (255, 240, 150),
}


def coin_stack_colour(u, v):
    """The colour at (u, v) in [0, 1]^2, or None where the icon is transparent."""
    centre_x, radius_x, radius_y = 0.5, 0.42, 0.16
    tops = [0.80, 0.66, 0.52, 0.38]  # the top face of each coin, from the bottom coin up
    thickness = 0.10
    colour = None
    for top in tops:
        dx = (u - centre_x) / radius_x
        if abs(dx) > 1:
            continue
        edge = radius_y * (1 - dx * dx) ** 0.5
        on_side = top - edge <= v <= top + edge + thickness and v >= top
        on_face = abs(v - top) <= edge
        rim_face = on_face and abs(v - top) >= edge - 0.025
        if on_face:
            colour = "rim" if rim_face or abs(dx) > 0.94 else "face"
            if not rim_face and -0.55 < dx < -0.15 and v < top - edge * 0.3:
                colour = "shine"
        elif on_side:
            bottom_edge = v >= top + edge + thickness - 0.025
            colour = "rim" if bottom_edge or abs(dx) > 0.94 else "side"
    return COIN_COLOURS[colour] if colour else None


ICON_PALETTE = [(0, 0, 0), COIN_COLOURS["rim"], COIN_COLOURS["side"], COIN_COLOURS["face"],
                COIN_COLOURS["shine"]] + [(0, 0, 0)] * 11


def icon_rows(size=32):
    """The 16-colour icon as rows of palette indices, None where it is transparent."""
    index = {colour: i for i, colour in enumerate(ICON_PALETTE) if i < 5}
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            colour = coin_stack_colour((x + 0.5) / size, (y + 0.5) / size)
            row.append(None if colour is None else index[colour])
        rows.append(row)
    return rows


def write_ico16(path, size=32):
    """A 16-colour (4 bits per pixel) icon with its transparency mask."""
    rows = icon_rows(size)
    colour_bytes = bytearray()
    mask_bytes = bytearray()
    mask_stride = (size + 31) // 32 * 4
    for row in reversed(rows):
        for x in range(0, size, 2):
            high = row[x] or 0
            low = row[x + 1] or 0
            colour_bytes.append((high << 4) | low)
        bits = bytearray(mask_stride)
        for x, value in enumerate(row):
            if value is None:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask_bytes += bits
    info = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 4, 0, len(colour_bytes) + len(mask_bytes), 0, 0, 16, 0)
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in ICON_PALETTE)
    image = info + table + colour_bytes + mask_bytes
    directory = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", size, size, 16, 0, 1, 4, len(image), 22)
    with open(path, "wb") as out:
        out.write(directory + image)


def write_png_rows(path, size, raw):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) +
                  chunk(b"IEND", b""))


def write_icon_png(path):
    """MAINICON itself, pixel for pixel, for desktops that take no ICO files."""
    raw = bytearray()
    for row in icon_rows():
        raw.append(0)
        for value in row:
            raw += b"\0\0\0\0" if value is None else bytes(ICON_PALETTE[value]) + b"\xff"
    write_png_rows(path, 32, raw)


def write_png(path, size):
    """A full-colour rendering with soft edges (4 x 4 samples a pixel)."""
    raw = bytearray()
    for y in range(size):
        raw.append(0)
        for x in range(size):
            total = [0, 0, 0]
            covered = 0
            for sy in range(4):
                for sx in range(4):
                    colour = coin_stack_colour((x + (sx + 0.5) / 4) / size, (y + (sy + 0.5) / 4) / size)
                    if colour:
                        covered += 1
                        for i in range(3):
                            total[i] += colour[i]
            if covered:
                raw += bytes([total[0] // covered, total[1] // covered, total[2] // covered, covered * 255 // 16])
            else:
                raw += b"\0\0\0\0"
    write_png_rows(path, size, raw)


def main():
    palette = logo_palette()
    pictures = os.path.join(ROOT, "ui", "pictures")
    os.makedirs(pictures, exist_ok=True)
    for name, draw in (("Image1.bmp", draw_logo_large), ("Image2.bmp", draw_logo_small)):
        width, height, pixels = draw()
        write_bmp8(os.path.join(pictures, name), width, height, palette, pixels)
    icons = os.path.join(ROOT, "app", "icons")
    os.makedirs(icons, exist_ok=True)
    write_ico16(os.path.join(icons, "MAINICON.ico"))
    write_icon_png(os.path.join(icons, "kurswandler-32.png"))
    for size in (48, 64, 128, 256):
        write_png(os.path.join(icons, f"kurswandler-{size}.png"), size)


if __name__ == "__main__":
    main()
