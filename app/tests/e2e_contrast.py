"""Readability read from a screenshot: WCAG 2 relative luminance and contrast, and the two
colours of a patch of text (the colour that covers most of it lies behind the text, the
pixel that stands out most from it is the text at full strength)."""
import subprocess
from collections import Counter


def patch(picture, x, y, width, height):
    """The pixels of a rectangle of a picture, as (red, green, blue) tuples."""
    raw = subprocess.run(["convert", picture, "-crop", f"{width}x{height}+{x}+{y}", "+repage", "-depth", "8",
                          "rgb:-"], check=True, capture_output=True).stdout
    return [tuple(raw[i:i + 3]) for i in range(0, len(raw) - 2, 3)]


def luminance(rgb):
    def linear(value):
        value /= 255
        return value / 12.92 if value <= 0.03928 else ((value + 0.055) / 1.055) ** 2.4
    red, green, blue = (linear(v) for v in rgb)
    return 0.2126 * red + 0.7152 * green + 0.0722 * blue


def contrast(a, b):
    la, lb = luminance(a), luminance(b)
    return (max(la, lb) + 0.05) / (min(la, lb) + 0.05)


def text_colours(pixels):
    """(background, text, contrast) of a patch of text."""
    background = Counter(pixels).most_common(1)[0][0]
    text = max(set(pixels), key=lambda pixel: contrast(background, pixel))
    return background, text, contrast(background, text)


def hex_colour(rgb):
    return "#%02x%02x%02x" % rgb
