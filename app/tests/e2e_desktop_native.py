"""Drives Kurswandler natively on kwin_wayland (QT_QPA_PLATFORM=wayland: no Xwayland, or the
user's choice) as a person would: the keyboard closes the error box after a click on the
window, and the box's minimise does not hide it while the window stays. Real input only
(xdotool into the X server that shows kwin); read back through kwin's scripting, AT-SPI and
the program's Wayland log. Started by e2e_desktop.sh. Usage: e2e_desktop_native.py DESKTOP
EXECUTABLE WORK [SCREENSHOT]"""
import re
import sys
import time

import pyatspi

from desktop_session import desktop as desktop_session
from e2e_accessible import check, find, report, showing, wait_for

desktop, executable, work = sys.argv[1], sys.argv[2], sys.argv[3]
screenshot = sys.argv[4] if len(sys.argv) > 4 else ""
MINIMISE, CLOSE = 1, 0  # Breeze's buttons on the box, counted from the right


def xdotool(*arguments):
    session.xdotool(*arguments)


def point_at(x, y, click=True):
    session.point_at(x, y, click)


def views():
    """kwin's view of the program's windows: the window first, then the box."""
    return sorted(session.compositor.windows(program.pid), key=lambda view: -view["frame"][3])


def client_origin(view, role):
    """Where the window's contents start on the screen: Qt gives places inside the window,
    kwin the frame, whose title bar (Breeze has no side borders here) is the difference."""
    extents = find(role).queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    x, y, width, height = view["frame"]
    return x + (width - extents.width) // 2, y + height - extents.height


def click(node, view, role="filler"):
    extents = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    left, top = client_origin(view, role)
    point_at(left + extents.x + extents.width // 2, top + extents.y + extents.height // 2)


def title_button(view, from_right):
    x, y, width, height = view["frame"]
    top = height - find("alert").queryComponent().getExtents(pyatspi.DESKTOP_COORDS).height
    return x + width - top // 2 - 30 * from_right, y + top // 2


def box_open():
    return showing(find("push button", "OK"))


def raise_box(window):
    click(find("text", "Betrag"), window)
    xdotool("key", "ctrl+a", "BackSpace")
    xdotool("type", "--delay", "30", "abc")
    click(wait_for(lambda: (lambda node: node if showing(node) else None)(find("push button", "Berechnen")),
                   "Berechnen"), window)
    wait_for(box_open, "the error box")
    return wait_for(lambda: (lambda found: found[1] if len(found) == 2 else None)(views()), "the box in kwin")


def closes_after_a_click(window, key):
    raise_box(window)
    click(find("text", "Betrag"), window)
    time.sleep(0.5)
    xdotool("key", key)
    wait_for(lambda: not find("push button", "OK") or None, f"{key} after a click on the window to close the box",
             timeout=5)
    check(True, f"{key} after a click on the window closes the box")


with desktop_session(desktop, work) as session, session.program(executable) as program:
    wait_for(lambda: program.poll() is None and find("push button", "Berechnen"), "the window")
    window = wait_for(lambda: (views() or [None])[0], "the window in kwin")
    click(find("combo box"), window)
    xdotool("type", "x")
    box = raise_box(window)
    check(re.search(r"xdg_toplevel@\d+\.set_parent\(xdg_toplevel@\d+\)", session.program_log()) is not None,
          "natively, the box's xdg_toplevel has the window's as its parent")
    (x, y, width, height), (bx, by, bwidth, bheight) = window["frame"], box["frame"]
    offset = (bx + bwidth / 2 - (x + width / 2), by + bheight / 2 - (y + height / 2))
    check(max(abs(offset[0]), abs(offset[1])) <= 3, f"kwin opens the box centred over the window (off by {offset})")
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
    if screenshot:
        session.save_screen(screenshot)
    point_at(*title_button(box, CLOSE))
    wait_for(lambda: not find("push button", "OK") or None, "the box's close button to close it")
    x, y, width, height = window["frame"]
    point_at(x + width - (height - 306) // 2, y + (height - 306) // 2)
    code = program.wait(timeout=20)
    check(code == 0, f"the window's close button ends the process with exit code 0 (it was {code})")

sys.exit(report())
