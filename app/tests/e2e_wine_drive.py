"""Drives the Windows build of Kurswandler under Wine as a person would, through xdotool,
and reads what it shows from the screen with tesseract: Wine's windows offer no
accessibility tree. Started by e2e_wine.sh on a prepared X server."""
import os
import shutil
import subprocess
import sys
import time

import e2e_checks
from e2e_checks import check, report, run

executable, screenshot, work = sys.argv[1], sys.argv[2], sys.argv[3]

# Places of the controls in the client area, as the stored layout has them.
COMBO = (3, 0, 353, 21)
EDIT = (3, 40, 353, 21)
LABEL1 = (74, 24, 213, 13)
BUTTON = (142, 128, 75, 25)
RESULT = (0, 60, 250, 26)  # Label2 at 3, 63 grows to the right with its text
UNIT = (3, 86, 250, 22)  # Label3 at 6, 88 likewise


def save_screen(why):
    """Keeps what the screen showed when something failed, beside the screenshot."""
    target = (screenshot or os.path.join(work, "screen")) + f".{why}.png"
    try:
        run("import", "-window", "root", target)
        print(f"  the screen at that moment: {target}", flush=True)
    except subprocess.CalledProcessError:
        pass


def wait_for(find, what, timeout=60.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        found = find()
        if found:
            return found
        if process.poll() is not None:
            raise SystemExit(f"FAIL: the program ended (exit code {process.returncode}) while waiting for {what}")
        time.sleep(0.1)
    save_screen("timeout")
    raise SystemExit(f"FAIL: timed out after {timeout:.0f} s waiting for {what}")


def windows():
    """The visible top-level windows titled Kurswandler: the main window and any box."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Kurswandler$"],
                           capture_output=True, text=True).stdout.split()
    return found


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


# German number settings for the program alone, from the locale e2e_wine.sh generated.
environment = dict(os.environ, LOCPATH=os.path.join(work, "locale"), LANG="de_DE.UTF-8", LC_ALL="de_DE.UTF-8")
process = subprocess.Popen(["wine", executable], env=environment, stdout=subprocess.DEVNULL,
                           stderr=open(os.path.join(work, "wine.log"), "w"))
try:
    # Wine's first start of a program in a new prefix takes a while on a small machine.
    window = wait_for(lambda: (windows() or [None])[0], 'a window titled "Kurswandler"', timeout=180)
    check(run("xprop", "-id", window, "_NET_WM_NAME").strip().endswith('"Kurswandler"'),
          'the window title reads "Kurswandler"')
    origin = geometry(window)
    wait_for(lambda: any(reading.startswith("Hier bitte den Betrag eingeben") for reading in
                         read(client(LABEL1, origin), "label1")), "the instruction to be drawn")
    check(not any("Berechnen" in reading for reading in read(client(BUTTON, origin), "button")),
          "Berechnen is hidden before a pick")

    # Open the list with its arrow and pick the first entry, both with the mouse.
    x, y, width, height = client(COMBO, origin)
    click(x + width - 8, y + height // 2)
    below = (x, y + height, width, 120)

    def first_entry():
        # The top line of the opened list; its small print is read too unreliably to find
        # it by "DM", but the result below tells the entry apart from every other.
        found = find_words(below, "list", "Umrechnung")
        return found[0] if len(found) >= 3 else None

    click(*wait_for(first_entry, "the opened list"))
    wait_for(lambda: shows(client(BUTTON, origin), "button", "Berechnen"), "Berechnen to appear")

    click_middle(EDIT, origin)
    run("xdotool", "type", "--delay", "30", "99,99")
    click_middle(BUTTON, origin)
    digits = "0123456789,."
    wait_for(lambda: shows(client(RESULT, origin), "result", "51,1241", digits), 'the result "51,1241"')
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
    box = wait_for(lambda: next((w for w in windows() if w != window), None), 'an error box titled "Kurswandler"')
    frame = geometry(box)
    box_rect = (frame["x"], frame["y"], frame["width"], frame["height"])
    click(*wait_for(lambda: next(iter(find_words(box_rect, "box", "OK")), None), "the box's OK button"))
    wait_for(lambda: windows() == [window] or None, "the error box to close")
    result = read(client(RESULT, origin), "result", digits)
    check("51,1241" in result, f'the result stays after the error (it reads {result})')

    # Close the window as a person does, with Alt+F4, which the tests' jwm leaves to the
    # program: Windows closes a window on it; the process ends with 0.
    click_middle(LABEL1, origin)
    run("xdotool", "key", "alt+F4")
    try:
        code = process.wait(timeout=60)
    except subprocess.TimeoutExpired:
        save_screen("not-closed")
        code = None
    check(code == 0, f"closing the window ends the process with exit code 0 (it was {code})")
finally:
    if process.poll() is None:
        process.kill()
    if e2e_checks.failures:
        shutil.copy(os.path.join(work, "wine.log"), (screenshot or os.path.join(work, "x")) + ".wine.log")

sys.exit(report())
