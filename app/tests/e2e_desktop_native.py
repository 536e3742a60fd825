"""Drives Kurswandler natively on kwin_wayland, mutter and gnome-shell (QT_QPA_PLATFORM=
wayland: no Xwayland, or the user's choice) as a person would: the keyboard closes the error
box after a click on the window, and the box's minimise does not hide it while the window
stays. Real
input only (xdotool into the X server that shows the compositor); read back through AT-SPI,
the program's Wayland log, and where the windows are: kwin's scripting, or on mutter's the
screen itself (the window's and the box's white client areas, found by their size).
Started by e2e_desktop.sh. Usage: e2e_desktop_native.py DESKTOP EXECUTABLE WORK [SCREENSHOT]"""
import os
import re
import subprocess
import sys
import time

import pyatspi

from desktop_session import desktop as desktop_session
from e2e_accessible import check, find, report, showing, wait_for

desktop, executable, work = sys.argv[1], sys.argv[2], sys.argv[3]
screenshot = sys.argv[4] if len(sys.argv) > 4 else ""
KWIN = desktop.startswith("kwin")
# The title-bar buttons counted from the right: Breeze's close and minimise (kwin), Qt's
# own close, maximise and minimise (mutter leaves the title bar to the program).
CLOSE, MINIMISE = (0, 1) if KWIN else (0, 2)
# Qt's own title bar: 30 pixels high, 3 wide at the sides and below.
TITLE, SIDE = 30, 3


def xdotool(*arguments):
    session.xdotool(*arguments)


def point_at(x, y, click=True):
    session.point_at(x, y, click)


def size(role):
    extents = find(role).queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return extents.width, extents.height


def views():
    """The window's and the box's places: per window its frame and client rectangles and
    whether it is minimised; the window first."""
    sizes = [size("filler")] + ([size("alert")] if box_open() else [])
    if KWIN:
        found = sorted(session.compositor.windows(program.pid), key=lambda view: -view["frame"][3])
        for view, (width, height) in zip(found, sizes):
            x, y, frame_width, frame_height = view["frame"]
            view["client"] = (x + (frame_width - width) // 2, y + frame_height - height, width, height)
        return found
    return [{"client": client, "frame": (client[0] - SIDE, client[1] - TITLE, client[2] + 2 * SIDE,
                                         client[3] + TITLE + SIDE), "minimised": False}
            for client in (on_screen(width, height) for width, height in sizes) if client]


def on_screen(width, height):
    """Where the screen shows a white area of that size (the program's client areas are
    white), None where it shows none."""
    picture = os.path.join(work, "find.png")
    session.save_screen(picture)
    listing = subprocess.run(["convert", picture, "-fill", "black", "+opaque", "white", "-define",
                              "connected-components:verbose=true", "-define", "connected-components:area-threshold=500",
                              "-connected-components", "4", "null:"], capture_output=True, text=True).stdout
    for found in re.finditer(r"(\d+)x(\d+)\+(\d+)\+(\d+) \S+ \d+ srgb\(255,255,255\)", listing):
        if (int(found.group(1)), int(found.group(2))) == (width, height):
            return int(found.group(3)), int(found.group(4)), width, height
    return None


def click(node, view):
    extents = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    left, top = view["client"][:2]
    point_at(left + extents.x + extents.width // 2, top + extents.y + extents.height // 2)


def title_button(view, from_right):
    x, y, width, height = view["frame"]
    if not KWIN:
        return x + width - 8 - 9 - 23 * from_right, y + TITLE // 2
    top = height - view["client"][3]
    return x + width - top // 2 - 30 * from_right, y + top // 2


def box_open():
    return showing(find("push button", "OK"))


def raise_box(window, locate=True):
    click(find("text", "Betrag"), window)
    xdotool("key", "ctrl+a", "BackSpace")
    xdotool("type", "--delay", "30", "abc")
    click(wait_for(lambda: (lambda node: node if showing(node) else None)(find("push button", "Berechnen")),
                   "Berechnen"), window)
    wait_for(box_open, "the error box")
    if locate:  # finding it on the screen takes a moment
        return wait_for(lambda: (lambda found: found[1] if len(found) == 2 else None)(views()), "the box on the screen")
    return None


def closes_after_a_click(window, key):
    raise_box(window, locate=False)
    click(find("text", "Betrag"), window)
    time.sleep(0.5)
    # Where the compositor gave the window the keyboard, the program takes it back for the
    # box within a moment; a key pressed before that goes to the blocked window.
    wait_for(lambda: find("alert").getState().contains(pyatspi.STATE_ACTIVE), "the box to be active again",
             timeout=5)
    xdotool("key", key)
    wait_for(lambda: not find("push button", "OK") or None, f"{key} after a click on the window to close the box",
             timeout=5)
    check(True, f"{key} after a click on the window closes the box")


with desktop_session(desktop, work) as session, session.program(executable) as program:
    wait_for(lambda: program.poll() is None and find("push button", "Berechnen"), "the window")
    window = wait_for(lambda: (views() or [None])[0], "the window on the screen")
    click(find("combo box"), window)
    xdotool("type", "x")
    box = raise_box(window)
    check(re.search(r"xdg_toplevel@\d+\.set_parent\(xdg_toplevel@\d+\)", session.program_log()) is not None,
          "natively, the box's xdg_toplevel has the window's as its parent")
    (x, y, width, height), (bx, by, bwidth, bheight) = window["frame"], box["frame"]
    offset = (bx + bwidth / 2 - (x + width / 2), by + bheight / 2 - (y + height / 2))
    if KWIN:
        check(max(abs(offset[0]), abs(offset[1])) <= 3, f"kwin opens the box centred over the window (off by {offset})")
    else:  # mutter's own place for a child window that is not a dialog
        print(f"mutter opens the box off the window's centre by {offset}", flush=True)
    xdotool("key", "Escape")
    wait_for(lambda: not find("push button", "OK") or None, "Escape to close the box")
    for key in ("Escape", "Return", "space"):
        closes_after_a_click(window, key)

    box = raise_box(window)
    point_at(*title_button(box, MINIMISE))
    time.sleep(1.5)
    shown = views()
    check(len(shown) == 2 and (not shown[1]["minimised"] or shown[0]["minimised"]),
          f"the box's minimise does not hide the box while the window stays ({shown})")
    box = shown[1] if len(shown) == 2 else box
    if screenshot:
        session.save_screen(screenshot)
    point_at(*title_button(box, CLOSE))
    wait_for(lambda: not find("push button", "OK") or None, "the box's close button to close it")
    point_at(*title_button(window, CLOSE))
    code = program.wait(timeout=20)
    check(code == 0, f"the window's close button ends the process with exit code 0 (it was {code})")

sys.exit(report())
