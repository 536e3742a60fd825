"""Drives the Windows build of Kurswandler under Wine as a person would, through xdotool,
and reads what it shows from the screen with tesseract: Wine's windows offer no
accessibility tree. Started by check_window_wine.sh; its Wine session on an X display is its own
(wine_session.py)."""
import os
import shutil
import subprocess
import sys
import time

import e2e_checks
import e2e_contrast
import e2e_keys
from e2e_checks import check, report, run
from e2e_contrast import contrast
from wine_session import WineSession

executable, screenshot, work = sys.argv[1], sys.argv[2], sys.argv[3]

# Places of the controls in the client area, as the stored layout has them.
COMBO = (3, 0, 353, 21)
EDIT = (3, 40, 353, 21)
LABEL1 = (74, 24, 213, 13)
BUTTON = (142, 128, 75, 25)
RESULT = (0, 60, 250, 26)  # Label2 at 3, 63 grows to the right with its text
UNIT = (3, 86, 250, 22)  # Label3 at 6, 88 likewise


def geometry(window):
    info = dict(line.strip().split(":", 1) for line in run("xwininfo", "-id", window).splitlines() if ":" in line)
    return {key: int(info[name]) for key, name in [("x", "Absolute upper-left X"), ("y", "Absolute upper-left Y"),
                                                   ("width", "Width"), ("height", "Height"),
                                                   ("border_x", "Relative upper-left X"),
                                                   ("border_y", "Relative upper-left Y")]}


# Tesseract reads the small, unsmoothed print of Wine's fonts differently depending on
# how it is enlarged, so every area is read in several enlargements; a text counts as
# shown when one of the readings is exactly that text.
ENLARGEMENTS = [
    ["-filter", "Lanczos", "-resize", "200%"],
    ["-filter", "Lanczos", "-resize", "300%"],
    ["-filter", "Lanczos", "-resize", "300%", "-blur", "0x1"],
    ["-filter", "Lanczos", "-resize", "400%"],
    ["-filter", "Lanczos", "-resize", "400%", "-blur", "0x2"],
]


def grab(rect, name):
    """One area of the screen as it is now, in each enlargement, with the factor of each."""
    x, y, width, height = rect
    whole = os.path.join(work, "screen.png")
    run("import", "-window", "root", whole)
    images = []
    for number, enlargement in enumerate(ENLARGEMENTS):
        image = os.path.join(work, f"{name}-{number}.png")
        run("convert", whole, "-crop", f"{width}x{height}+{x}+{y}", "+repage", "-colorspace", "Gray",
            *enlargement, "-bordercolor", "white", "-border", "20", image)
        images.append((image, int(enlargement[3].rstrip("%")) / 100))
    return images


def read(rect, name, allowed=None):
    """Every reading of the area as one line of text."""
    readings = []
    for image, _ in grab(rect, name):
        command = ["tesseract", image, "stdout", "--psm", "7"]
        if allowed:
            command += ["-c", f"tessedit_char_whitelist={allowed}"]
        text = subprocess.run(command, capture_output=True, text=True).stdout
        readings.append(" ".join(text.split()))
    return readings


def shows(rect, name, text, allowed=None):
    return text in read(rect, name, allowed)


def find_words(rect, name, text):
    """Where tesseract finds the word in an area (screen coordinates of its middle), top
    first; from the first enlargement in which it finds the word at all."""
    for image, factor in grab(rect, name):
        tsv = subprocess.run(["tesseract", image, "stdout", "--psm", "11", "tsv"],
                             capture_output=True, text=True).stdout
        found = []
        for row in tsv.splitlines()[1:]:
            fields = row.split("\t")
            if len(fields) == 12 and fields[11].strip() == text:
                left, top, width, height = (int(value) for value in fields[6:10])
                # Undo the border and the enlargement.
                found.append((rect[0] + (left - 20 + width / 2) / factor, rect[1] + (top - 20 + height / 2) / factor))
        if found:
            return sorted(found, key=lambda place: place[1])
    return []


def client(rect, origin):
    return (origin["x"] + rect[0], origin["y"] + rect[1], rect[2], rect[3])


def click(x, y):
    run("xdotool", "mousemove", "--sync", str(int(x)), str(int(y)), "click", "1")


def click_middle(rect, origin):
    x, y, width, height = client(rect, origin)
    click(x + width // 2, y + height // 2)


def words(rect, name, language):
    """Every word tesseract finds in an area, in any enlargement, read as the language."""
    found = set()
    for image, _ in grab(rect, name):
        tsv = subprocess.run(["tesseract", image, "stdout", "--psm", "11", "-l", language, "tsv"],
                             capture_output=True, text=True).stdout
        found.update(row.split("\t")[11].strip() for row in tsv.splitlines()[1:] if len(row.split("\t")) == 12)
    return found - {""}


def context_menu(origin, expected, language, keep=None):
    """Opens the amount field's context menu with the right button and gives the words it
    shows once the expected ones appear (or what it shows after the wait); Escape closes it.
    The field's text, typed and copied first, makes Undo and Paste available: tesseract
    reads the grey of unavailable entries poorly."""
    click_middle(EDIT, origin)
    run("xdotool", "type", "--delay", "30", "1")
    run("xdotool", "key", "ctrl+a", "ctrl+c")
    x, y, width, height = client(EDIT, origin)
    run("xdotool", "mousemove", "--sync", str(x + 20), str(y + height // 2), "click", "3")
    area = (x + 20, y + height // 2, 260, 230)
    shown = set()

    def appeared():
        shown.clear()
        shown.update(words(area, "menu", language))
        return expected <= shown

    try:
        wine.wait_for(appeared, f"the context menu with {sorted(expected)}", timeout=15)
    except SystemExit as failure:
        print(failure, flush=True)
    if keep:
        run("import", "-window", "root", os.path.join(work, "menu.png"))
        run("convert", os.path.join(work, "menu.png"), "-crop", f"{area[2] + 40}x{area[3] + 40}+{x - 20}+{y - 20}",
            "+repage", keep)
    run("xdotool", "key", "Escape")
    return set(shown)


def colours(image, box):
    """The colours of an area with their pixel counts, most frequent first."""
    histogram = run("convert", image, "-crop", box, "+repage", "-format", "%c", "histogram:info:-")
    counted = []
    for line in histogram.splitlines():
        count, rest = line.split(":", 1)
        red, green, blue = (int(float(value)) for value in rest.split("(", 1)[1].split(")", 1)[0].split(",")[:3])
        counted.append((int(count), (red, green, blue)))
    return sorted(counted, reverse=True)


def tooltip_contrast(origin, rect, name):
    """Hovers over a picture until its tooltip shows, and gives the contrast of the
    tooltip's text to its background: the background is its most frequent colour, the
    text the colour of at least a few pixels farthest from it."""
    left, top = origin["x"] - 20, origin["y"]
    area = f"600x420+{left}+{top}"
    x, y, width, height = client(rect, origin)
    run("xdotool", "mousemove", "--sync", str(origin["x"] + 300), str(origin["y"] + 110))
    before = os.path.join(work, f"{name}-before.png")
    settled = os.path.join(work, f"{name}-settled.png")

    def still():
        # The screen before the hover, once nothing on it changes any more.
        time.sleep(0.5)
        run("import", "-window", "root", before)
        time.sleep(0.5)
        run("import", "-window", "root", settled)
        changed = subprocess.run(["compare", "-metric", "AE", before, settled, "null:"],
                                 capture_output=True, text=True).stderr.split()
        return changed and changed[0] == "0"

    wine.wait_for(still, "the screen to settle before the hover", timeout=15)
    run("xdotool", "mousemove", "--sync", str(x + width // 2 - 10), str(y + height // 2 - 5))
    run("xdotool", "mousemove", "--sync", str(x + width // 2), str(y + height // 2))
    after = os.path.join(work, f"{name}-after.png")

    def shown():
        run("import", "-window", "root", after)
        box = run("convert", before, after, "-crop", area, "+repage", "-compose", "difference", "-composite",
                  "-colorspace", "gray", "-threshold", "0", "-format", "%@", "info:").strip()
        tip_width, tip_height = (int(value) for value in box.split("+")[0].split("x"))
        return box if tip_width > 40 and tip_height > 8 else None

    box = wine.wait_for(shown, f"the tooltip of {name}", timeout=15)
    size, x_offset, y_offset = box.split("+")
    tip_width, tip_height = (int(value) for value in size.split("x"))
    # Inside the tooltip's border, in screen coordinates.
    inner = f"{tip_width - 4}x{tip_height - 4}+{left + int(x_offset) + 2}+{top + int(y_offset) + 2}"
    counted = colours(after, inner)
    background = counted[0][1]
    text = max((colour for count, colour in counted[1:] if count >= 8), key=lambda colour: contrast(colour, background),
               default=background)
    run("xdotool", "mousemove", "--sync", str(origin["x"] + 300), str(origin["y"] + 110))
    return contrast(text, background), text, background


def write_catalogue(path, context, translations):
    """A Qt translation catalogue (.qm) of one context: the hash table of the source texts
    and the messages, as Qt's lrelease writes them."""
    def hash_of(text):
        value = 0
        for byte in text.encode():
            value = ((value << 4) + byte) & 0xFFFFFFFF
            high = value & 0xF0000000
            if high:
                value ^= high >> 24
            value &= ~high & 0xFFFFFFFF
        return value or 1

    messages, hashes = b"", []
    for source, translation in translations.items():
        hashes.append((hash_of(source), len(messages)))
        target = translation.encode("utf-16-be")
        messages += (b"\x03" + len(target).to_bytes(4, "big") + target
                     + b"\x06" + len(source.encode()).to_bytes(4, "big") + source.encode()
                     + b"\x07" + len(context.encode()).to_bytes(4, "big") + context.encode() + b"\x01")
    table = b"".join(h.to_bytes(4, "big") + o.to_bytes(4, "big") for h, o in sorted(hashes))
    magic = bytes.fromhex("3cb86418caef9c95cd211cbf60a1bddd")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as catalogue:
        catalogue.write(magic + b"\x42" + len(table).to_bytes(4, "big") + table
                        + b"\x69" + len(messages).to_bytes(4, "big") + messages)


# Windows' high-contrast schemes as they set the system colours (HKCU\Control Panel\Colors,
# red green blue): those of Windows 10's "High Contrast Black" and "High Contrast White".
HIGH_CONTRAST = {
    "black": {"Window": "0 0 0", "WindowText": "255 255 255", "ButtonFace": "0 0 0", "ButtonText": "255 255 255",
              "Hilight": "26 235 255", "HilightText": "0 0 0", "GrayText": "63 242 63", "HotTrackingColor": "255 255 0",
              "Menu": "0 0 0", "MenuText": "255 255 255", "MenuBar": "0 0 0", "MenuHilight": "26 235 255",
              "InfoWindow": "0 0 0", "InfoText": "255 255 255", "Background": "0 0 0", "AppWorkspace": "0 0 0",
              "ButtonShadow": "128 128 128", "ButtonHilight": "255 255 255", "ButtonLight": "255 255 255",
              "ButtonDkShadow": "255 255 255", "ButtonAlternateFace": "0 0 0", "WindowFrame": "255 255 255",
              "Scrollbar": "0 0 0", "ActiveTitle": "0 0 0", "GradientActiveTitle": "0 0 0", "TitleText": "255 255 255",
              "InactiveTitle": "0 0 0", "GradientInactiveTitle": "0 0 0", "InactiveTitleText": "63 242 63",
              "ActiveBorder": "0 0 0", "InactiveBorder": "0 0 0"},
    "white": {"Window": "255 255 255", "WindowText": "0 0 0", "ButtonFace": "255 255 255", "ButtonText": "0 0 0",
              "Hilight": "55 0 110", "HilightText": "255 255 255", "GrayText": "96 0 0", "HotTrackingColor": "0 0 159",
              "Menu": "255 255 255", "MenuText": "0 0 0", "MenuBar": "255 255 255", "MenuHilight": "55 0 110",
              "InfoWindow": "255 255 255", "InfoText": "0 0 0", "Background": "255 255 255",
              "AppWorkspace": "255 255 255", "ButtonShadow": "128 128 128", "ButtonHilight": "0 0 0",
              "ButtonLight": "0 0 0", "ButtonDkShadow": "0 0 0", "ButtonAlternateFace": "255 255 255",
              "WindowFrame": "0 0 0", "Scrollbar": "255 255 255", "ActiveTitle": "255 255 255",
              "GradientActiveTitle": "255 255 255", "TitleText": "0 0 0", "InactiveTitle": "255 255 255",
              "GradientInactiveTitle": "255 255 255", "InactiveTitleText": "96 0 0", "ActiveBorder": "255 255 255",
              "InactiveBorder": "255 255 255"},
}
COLOURS_KEY = "HKCU\\Control Panel\\Colors"


def reg(*arguments):
    """Wine's reg under the program's locale: Wine resets the region settings whenever it
    starts under another locale than the last time. Its own messages can come in the
    console's OEM code page rather than UTF-8 (a byte 0x81 was seen under German), so such
    bytes are replaced: only the ASCII lines of a listing are read."""
    command = ["wine", "reg", *arguments]
    done = subprocess.run(command, env=environment, capture_output=True, text=True, errors="replace")
    if done.returncode != 0:
        # Once, on two busy cores, `reg add` ended with status 1 just after the program had
        # closed, and the next run passed. What Wine said goes to the log; the second try
        # comes after the closed program's wineserver has ended.
        print(f"wine reg {arguments[0]} ended with {done.returncode}: {done.stderr.strip()}; once more", flush=True)
        subprocess.run(["wineserver", "-w"], env=environment, check=True)
        done = subprocess.run(command, env=environment, check=True, capture_output=True, text=True,
                              errors="replace")
    return done.stdout


def set_colours(colours):
    """Writes system colours, and gives those they replace; a program started afterwards
    draws with them."""
    listing = reg("query", COLOURS_KEY)
    before = {fields[0]: " ".join(fields[2:]) for fields in (line.split() for line in listing.splitlines())
              if len(fields) >= 3 and fields[1] == "REG_SZ"}
    for name, value in colours.items():
        reg("add", COLOURS_KEY, "/v", name, "/t", "REG_SZ", "/d", value, "/f")
    return {name: before[name] for name in colours if name in before}


def word_boxes(picture, rect):
    """The words tesseract reads in an area of a screenshot, with their boxes in screen
    coordinates; light print on a dark ground is turned dark on light first."""
    x, y, width, height = rect
    ground = e2e_contrast.text_colours(e2e_contrast.patch(picture, *rect))[0]
    image = os.path.join(work, "words.png")
    run("convert", picture, "-crop", f"{width}x{height}+{x}+{y}", "+repage", "-colorspace", "Gray",
        *(["-negate"] if e2e_contrast.luminance(ground) < 0.4 else []),
        "-filter", "Lanczos", "-resize", "300%", "-bordercolor", "white", "-border", "20", image)
    found = []
    for row in run("tesseract", image, "stdout", "--psm", "11", "tsv").splitlines()[1:]:
        fields = row.split("\t")
        if len(fields) == 12 and fields[11].strip():
            left, top, w, h = (int(value) for value in fields[6:10])
            found.append((fields[11].strip(), (x + (left - 20) // 3, y + (top - 20) // 3, -(-w // 3), -(-h // 3))))
    return found


def contrast_in(picture, boxes, margin):
    """The contrast of the print in the boxes (with a margin of ground around them) to its
    ground, and the two colours."""
    if not boxes:
        return 1.0, None, None
    left, top = min(b[0] for b in boxes) - margin, min(b[1] for b in boxes) - margin
    right, bottom = max(b[0] + b[2] for b in boxes) + margin, max(b[1] + b[3] for b in boxes) + margin
    ground, text, ratio = e2e_contrast.text_colours(e2e_contrast.patch(picture, left, top, right - left, bottom - top))
    return ratio, e2e_contrast.hex_colour(text), e2e_contrast.hex_colour(ground)


def settled(measure, good, timeout=15.0):
    """What `measure` gives once `good` holds for it, or its last result after the wait: a
    window drawn slowly gets the time, one that stays unreadable is measured as it stays."""
    deadline = time.monotonic() + timeout
    while True:
        result = measure()
        if good(result) or time.monotonic() > deadline:
            return result
        time.sleep(0.5)


def readable(measured):
    return measured[0] >= 4.5


def window_contrast(scheme, origin, picture):
    """The window's instruction, and the list opened with Alt+Down, then closed again."""
    def label():
        run("import", "-window", "root", picture)
        return contrast_in(picture, [client(LABEL1, origin)], 0)

    ratio, text, ground = settled(label, readable)
    check(ratio >= 4.5, f"high contrast {scheme}: the window's instruction is readable ({text} on {ground}: {ratio:.1f}:1)")
    x, y, width, height = client(COMBO, origin)
    click(x + 40, y + height // 2)
    run("xdotool", "key", "alt+Down")

    def entries():
        run("import", "-window", "root", picture)
        listed = [box for word, box in word_boxes(picture, (x, y + height, width, 120)) if word.startswith("Umrechnung")]
        return contrast_in(picture, listed, 1) + (len(listed),)

    ratio, text, ground, count = settled(entries, lambda measured: readable(measured) and measured[3] >= 3)
    check(count >= 3 and ratio >= 4.5, f"high contrast {scheme}: the opened list is readable "
                                       f"({count} entries read; {text} on {ground}: {ratio:.1f}:1)")


def box_contrast(scheme, rect, picture):
    """The error box's message and OK button, and the box kept as a picture."""
    def parts():
        run("import", "-window", "root", picture)
        found = word_boxes(picture, rect)
        message = [box for word, box in found if word in ("ist", "kein", "gueltiger", "Betrag.")]
        # The button's caption is the print in the box's lower half (tesseract reads its
        # "OK" as "OK", "OR" or "O}", depending on the font).
        button = [box for word, box in found if box[1] > rect[1] + rect[3] // 2]
        return [("message", message, contrast_in(picture, message, 1)),
                ("OK button", button, contrast_in(picture, button, 2))]

    for what, boxes, (ratio, text, ground) in settled(parts, lambda found: all(readable(m) for _, _, m in found)):
        print(f"high contrast {scheme}: the box's {what}: {text} on {ground}, {ratio:.1f}:1", flush=True)
        check(boxes and ratio >= 4.5, f"high contrast {scheme}: the error box's {what} is readable, at least 4.5:1 "
                                      f"({len(boxes)} words read; {text} on {ground}: {ratio:.1f}:1)")
    if screenshot:
        run("convert", picture, "-crop", f"{rect[2]}x{rect[3]}+{rect[0]}+{rect[1]}", "+repage",
            screenshot[: -len(".png")] + f"-box-high-contrast-{scheme}.png")


def high_contrast_run(scheme):
    """The program under one of Windows' high-contrast schemes: the window's text, the
    opened list and the error box (its message and its OK button) readable, at least 4.5:1."""
    replaced = set_colours(HIGH_CONTRAST[scheme])
    window = wine.program(["wine", executable], environment, "wine-contrast.log",
                          f"the window under high contrast {scheme}", 120, cwd=folder)
    origin = geometry(window)
    picture = os.path.join(work, f"contrast-{scheme}.png")
    window_contrast(scheme, origin, picture)
    run("xdotool", "key", "Down", "Return")
    box_contrast(scheme, error_box(window, origin, "abc", f"the error box under high contrast {scheme}"), picture)
    close_all(window, origin, f"contrast-{scheme}")
    set_colours(replaced)


def error_box(window, origin, amount, what):
    """Converts the amount with the picked entry and gives the error box's place once it
    is drawn."""
    click_middle(EDIT, origin)
    run("xdotool", "key", "ctrl+a", "BackSpace")
    run("xdotool", "type", "--delay", "30", amount)
    click_middle(BUTTON, origin)
    box = wine.wait_for(lambda: next((w for w in wine.windows() if w != window), None), what)
    frame = geometry(box)
    return frame["x"], frame["y"], frame["width"], frame["height"]


def close_all(window, origin, name):
    """Closes the error box with Enter and the window with Alt+F4."""
    run("xdotool", "key", "Return")
    wine.wait_for(lambda: wine.windows() == [window] or None, "the error box to close")
    click_middle(LABEL1, origin)
    run("xdotool", "key", "alt+F4")
    try:
        wine.process.wait(timeout=60)
    except subprocess.TimeoutExpired:
        wine.save_screen(f"{name}-not-closed")


INTERNATIONAL_KEY = "HKCU\\Control Panel\\International"


def empty_separator_run():
    """An empty decimal separator in the region settings refuses every amount, with a
    message that names that setting."""
    previous = [line.split(None, 2) for line in reg("query", INTERNATIONAL_KEY, "/v", "sDecimal").splitlines()
                if line.strip().startswith("sDecimal")]
    reg("add", INTERNATIONAL_KEY, "/v", "sDecimal", "/t", "REG_SZ", "/d", "", "/f")
    window = wine.program(["wine", executable], environment, "wine-separator.log", "the window with an empty separator",
                          120, cwd=folder)
    origin = geometry(window)
    x, y, width, height = client(COMBO, origin)
    click(x + 40, y + height // 2)
    run("xdotool", "key", "alt+Down", "Down", "Return")
    rect = error_box(window, origin, "1", "the error box for the empty separator")
    picture = os.path.join(work, "separator.png")

    def shown_words():
        run("import", "-window", "root", picture)
        return [word for word, _ in word_boxes(picture, rect)]

    shown = settled(shown_words, lambda words: "Regionseinstellungen" in words)
    check("Regionseinstellungen" in shown and "Dezimaltrennzeichen" in shown,
          f"an empty decimal separator: the box names the Windows setting (it reads {' '.join(shown)!r})")
    close_all(window, origin, "separator")
    value = previous[0][2] if previous and len(previous[0]) == 3 else ","
    reg("add", INTERNATIONAL_KEY, "/v", "sDecimal", "/t", "REG_SZ", "/d", value, "/f")


# A German catalogue of Qt's texts with marker texts where the build machine's Qt had its
# translations, as seen from drive C: (any user may create that folder there): a program
# that looked there would show the markers. (Only for the program from the zip: the
# installer's run checks that an uninstall leaves drive C: as it was.)
MARKERS = {"&Undo": "&Untergeschoben", "&Paste": "&Gepflanzt"}
qt_prefix = os.environ.get("KURSWANDLER_QT_PREFIX", "")
if qt_prefix:
    drive_c = os.path.join(os.environ["WINEPREFIX"], "drive_c")
    for planted in [qt_prefix, qt_prefix + ".partial"]:
        write_catalogue(os.path.join(drive_c, planted.lstrip("/"), "translations", "qtbase_de.qm"), "QLineEdit", MARKERS)

with WineSession(work, keep=screenshot) as wine:
    # German number settings for the program alone, from the locale the session generated.
    environment = dict(os.environ, LOCPATH=wine.locale, LANG="de_DE.UTF-8", LC_ALL="de_DE.UTF-8")
    # Started from a folder on drive C:, as a Windows user starts an unpacked zip, so that a
    # path without a drive is one on C: (an installed program is started where it is).
    folder = None
    if qt_prefix:
        folder = os.path.join(os.environ["WINEPREFIX"], "drive_c", "Kurswandler")
        os.makedirs(folder, exist_ok=True)
        shutil.copy(executable, os.path.join(folder, "kurswandler.exe"))
        executable = os.path.join(folder, "kurswandler.exe")
    try:
        # Wine's first start of a program in a new prefix takes a while on a small machine.
        window = wine.program(["wine", executable], environment, "wine.log", 'a window titled "Kurswandler"', 180,
                              cwd=folder)
        check(run("xprop", "-id", window, "_NET_WM_NAME").strip().endswith('"Kurswandler"'),
              'the window title reads "Kurswandler"')
        origin = geometry(window)
        wine.wait_for(lambda: any(reading.startswith("Hier bitte den Betrag eingeben") for reading in
                                  read(client(LABEL1, origin), "label1")), "the instruction to be drawn")
        check(not any("Berechnen" in reading for reading in read(client(BUTTON, origin), "button")),
              "Berechnen is hidden before a pick")

        # The list's keys as on Windows (the sequence every run checks): Alt+Down opens the list
        # with nothing highlighted, and Enter then picks nothing; Alt+Down and Down highlight
        # the first entry, which Enter picks.
        x, y, width, height = client(COMBO, origin)
        below = (x, y + height, width, 120)

        def selector_text():
            # The readings, with the list's arrow and maybe the blinking cursor ("|"), stand for
            # the texts they begin with.
            readings = [" ".join(reading.replace("|", " ").split()) for reading in read(client(COMBO, origin), "combo")]
            for text, begin in [(e2e_keys.FIRST, e2e_keys.FIRST), (e2e_keys.PROMPT, "Klicken Sie bitte auf den Pfeil um")]:
                if any(reading.startswith(begin) for reading in readings):
                    return text
            return readings[0]

        click(x + 40, y + height // 2)  # the selector's text field: the focus, and no list
        e2e_keys.check_list_keys(lambda keys: run("xdotool", "key", *keys.split()),
                                 lambda: len(find_words(below, "list", "Umrechnung")) >= 3, selector_text,
                                 lambda: shows(client(BUTTON, origin), "button", "Berechnen"), where="wine: ")

        # Open the list with its arrow and pick the first entry, both with the mouse.
        x, y, width, height = client(COMBO, origin)
        click(x + width - 8, y + height // 2)
        below = (x, y + height, width, 120)

        def first_entry():
            # The top line of the opened list; its small print is read too unreliably to find
            # it by "DM", but the result below tells the entry apart from every other.
            found = find_words(below, "list", "Umrechnung")
            return found[0] if len(found) >= 3 else None

        click(*wine.wait_for(first_entry, "the opened list"))
        wine.wait_for(lambda: shows(client(BUTTON, origin), "button", "Berechnen"), "Berechnen to appear")

        click_middle(EDIT, origin)
        run("xdotool", "type", "--delay", "30", "99,99")
        click_middle(BUTTON, origin)
        digits = "0123456789,."
        wine.wait_for(lambda: shows(client(RESULT, origin), "result", "51,1241", digits), 'the result "51,1241"')
        unit = read(client(UNIT, origin), "unit")
        check("Euro" in unit, f'the unit reads "Euro" (it reads {unit})')
        amount = read(client(EDIT, origin), "amount", digits)
        check("99,99" in amount, f'the amount stays typed (it reads {amount})')

        # The frame: the client's absolute place less its offset inside the frame.
        left, top = origin["x"] - origin["border_x"], origin["y"] - origin["border_y"]
        width = origin["width"] + 2 * origin["border_x"]
        height = origin["height"] + origin["border_y"] + origin["border_x"]
        check((width, height) == (368, 337), f"the outer size is 368 x 337 (it is {width} x {height})")
        if screenshot:
            whole = os.path.join(work, "screen.png")
            run("import", "-window", "root", whole)
            run("convert", whole, "-crop", f"{width}x{height}+{left}+{top}", "+repage", screenshot)

        # An unreadable amount: an error box titled "Kurswandler" with OK, which closes it.
        click_middle(EDIT, origin)
        run("xdotool", "key", "ctrl+a", "BackSpace")
        run("xdotool", "type", "--delay", "30", "abc")
        click_middle(BUTTON, origin)
        box = wine.wait_for(lambda: next((w for w in wine.windows() if w != window), None),
                            'an error box titled "Kurswandler"')
        # As Windows sees them: the box is owned by the window, and only the window has a
        # button in the task bar; Wine hands the owner to the window manager as the box's
        # transient-for.
        listed = [line.split() for line in run("wine", os.path.join(work, "wine_windows.exe"), "Kurswandler").splitlines()]
        owners = {int(handle): int(owner) for handle, owner, _ in listed}
        main = [handle for handle, owner in owners.items() if owner == 0]
        check(len(listed) == 2 and len(main) == 1 and sorted(owners.values()) == [0, main[0]],
              f"the error box's owner (GetWindow GW_OWNER) is the window (handles and owners: {owners})")
        buttons = [handle for handle, _, button in listed if button == "button"]
        check(len(buttons) == 1, f"one task-bar button while the box is shown (windows with one: {len(buttons)})")
        transient = run("xprop", "-id", box, "WM_TRANSIENT_FOR").strip().split()[-1]
        check(int(transient, 16) == int(window), f"the box is a transient of the window for the window manager ({transient})")
        frame = geometry(box)
        box_rect = (frame["x"], frame["y"], frame["width"], frame["height"])
        click(*wine.wait_for(lambda: next(iter(find_words(box_rect, "box", "OK")), None), "the box's OK button"))
        wine.wait_for(lambda: wine.windows() == [window] or None, "the error box to close")
        result = read(client(RESULT, origin), "result", digits)
        check("51,1241" in result, f'the result stays after the error (it reads {result})')

        # The pictures' tooltips are readable: at least 4.5:1 between text and background.
        for rect, name in [((71, 168, 217, 89), "Image1"), ((71, 256, 217, 49), "Image2")]:
            ratio, text, background = tooltip_contrast(origin, rect, name)
            print(f"the tooltip of {name}: text {text} on {background}, {ratio:.1f}:1", flush=True)
            check(ratio >= 4.5, f"the tooltip of {name} has a contrast of at least 4.5:1 "
                                f"(text {text} on {background}: {ratio:.1f}:1)")

        # Qt's own texts in the user's language, German here, from the catalogue compiled in,
        # not from one planted outside the program's folder.
        menu_picture = (screenshot[: -len(".png")] + "-contextmenu.png") if screenshot else None
        shown = context_menu(origin, {"Rückgängig", "Einfügen"}, "deu", keep=menu_picture)
        check({"Rückgängig", "Einfügen"} <= shown, f'the context menu reads "Rückgängig" and "Einfügen" (it shows {sorted(shown)})')
        marker_words = {word.strip("&") for word in MARKERS.values()}
        check(not marker_words & shown, f"the context menu shows none of the planted texts {sorted(marker_words)}")

        # Close the window as a person does, with Alt+F4, which the tests' jwm leaves to the
        # program: Windows closes a window on it; the process ends with 0.
        click_middle(LABEL1, origin)
        run("xdotool", "key", "alt+F4")
        try:
            code = wine.process.wait(timeout=60)
        except subprocess.TimeoutExpired:
            wine.save_screen("not-closed")
            code = None
        check(code == 0, f"closing the window ends the process with exit code 0 (it was {code})")

        # With an English UI language, Qt's texts are its own.
        window = wine.program(["wine", executable], dict(os.environ, LC_ALL="C.UTF-8"), "wine-english.log",
                              "the window in English", 120)
        origin = geometry(window)
        wine.wait_for(lambda: any(reading.startswith("Hier bitte den Betrag eingeben") for reading in
                                  read(client(LABEL1, origin), "label1")), "the instruction to be drawn")
        shown = context_menu(origin, {"Undo", "Paste"}, "eng")
        check({"Undo", "Paste"} <= shown, f'in English the context menu reads "Undo" and "Paste" (it shows {sorted(shown)})')
        click_middle(LABEL1, origin)
        run("xdotool", "key", "alt+F4")
        try:
            wine.process.wait(timeout=60)
        except subprocess.TimeoutExpired:
            wine.save_screen("english-not-closed")

        # Under changed Windows settings, for the program from the zip (the installer's run
        # starts the same program): Windows' high-contrast schemes, an empty decimal separator.
        if os.environ.get("KURSWANDLER_WINE_SETTINGS"):
            for scheme in HIGH_CONTRAST:
                high_contrast_run(scheme)
            empty_separator_run()
    finally:
        if e2e_checks.failures:
            shutil.copy(os.path.join(work, "wine.log"), (screenshot or os.path.join(work, "x")) + ".wine.log")

sys.exit(report())
