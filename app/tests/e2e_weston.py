"""Drives Kurswandler natively on weston, where Qt draws the title bars itself, as a person
would: a real pointer (xdotool, in the X window of weston's output) and real keys. Reads
the windows' places from weston's scene graph and the program through AT-SPI. Started by
e2e_weston.sh inside a session bus with the accessibility bus running; weston and its X
server are its own sessions (wayland_session.py, x11_session.py)."""
import os
import re
import sys
import time

import pyatspi

from e2e_accessible import check, find, outline, report, run, shown, text_of, wait_for
from wayland_session import Weston
from x11_session import X11Session

executable, screenshot, work = sys.argv[1], sys.argv[2], sys.argv[3]
# Qt's own title bar (its decoration plugin): 30 pixels high, 3 wide at the sides; its
# buttons 18 pixels square, 5 apart, the rightmost 8 in from the right edge.
TITLE, SIDE = 30, 3
CLOSE, MAXIMISE, MINIMISE = 0, 1, 2


def shown_surface(surface):
    """The view of that surface while weston shows the program's window or box."""
    return next((found for found in weston.views(program) if found["id"] == surface), None)


def button(rect, which):
    x, y, width, _ = rect
    return x + width - 8 - 9 - 23 * which, y + TITLE // 2


def point_at(point, click=True):
    run("xdotool", "mousemove", "--sync", str(point[0]), str(point[1]), *(["click", "1"] if click else []))


def click(node, rect):
    """A click in the middle of what the accessible object covers: Qt gives places inside
    the window on Wayland, which the window's rectangle in weston turns into the screen's."""
    extents = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    point_at((rect[0] + SIDE + extents.x + extents.width // 2, rect[1] + TITLE + extents.y + extents.height // 2))


def type_text(text):
    run("xdotool", "type", "--delay", "40", text)


with X11Session(work, wm=None), Weston(work) as weston:
    program = None
    try:
        # Natively on Wayland, with the client's side of the protocol logged.
        program = weston.program([executable], dict(WAYLAND_DEBUG="1", LC_ALL="de_DE.UTF-8"))
        wait_for(lambda: weston.alive(program, "the program") and find("push button", "Berechnen"),
                 "the window in the accessibility tree")
        window = weston.window(program, 0, "the window on weston's screen")
        # weston follows the X pointer by its moves, from where it entered weston's window: so
        # it enters from outside first (Xvfb's screen is larger than weston's).
        run("xdotool", "mousemove", "--sync", "1015", "760")
        run("xdotool", "mousemove", "--sync", "500", "500")
        check(window["rect"][2:] == (360 + 2 * SIDE, 306 + TITLE + SIDE),
              f"the window is the designed 360 x 306 inside Qt's title bar ({window['rect']})")

        # Every button of the window's title bar but close: the window stays as it is and can
        # be brought back from minimised with weston's window switcher (Super+Tab).
        point_at(button(window["rect"], MAXIMISE))
        time.sleep(1.0)
        after = weston.window(program, 0, "the window after maximise")
        check(weston.alive(program, "the program") and after["rect"] == window["rect"],
              f"the window's maximise button changes nothing ({window['rect']} -> {after['rect']})")
        point_at(button(window["rect"], MINIMISE))
        wait_for(lambda: shown_surface(window["id"]) is None or None, "the window to be minimised", timeout=5)
        run("xdotool", "keydown", "super", "key", "Tab", "keyup", "super")
        restored = wait_for(lambda: shown_surface(window["id"]), "the window back from the switcher", timeout=10)
        check(weston.alive(program, "the program") and restored["rect"][2:] == window["rect"][2:],
              "the window comes back from minimised as it was")
        window = weston.window(program, 0, "the window")

        # A conversion, so that there is a result for the error to leave alone.
        combo = find("combo box")
        extents = combo.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        rect = window["rect"]
        point_at((rect[0] + SIDE + extents.x + extents.width - 8, rect[1] + TITLE + extents.y + extents.height // 2))
        entry = wait_for(lambda: shown("list item", "Umrechnung von DM zu Euro"), "the opened list")
        time.sleep(0.6)
        click(entry, rect)
        berechnen = wait_for(lambda: shown("push button", "Berechnen"), "Berechnen to appear")
        click(find("text", "Betrag"), rect)
        type_text("99,99")
        click(berechnen, rect)
        result = find("label", "Ergebnis")
        wait_for(lambda: text_of(result) == "51,1241" or None, 'the result "51,1241"')

        click(find("text", "Betrag"), rect)
        run("xdotool", "key", "ctrl+a", "BackSpace")
        type_text("abc")
        click(berechnen, rect)
        wait_for(lambda: shown("push button", "OK"), "the error box")
        box = weston.window(program, 1, "the error box on weston's screen")
        parents = re.findall(r"xdg_toplevel@(\d+)\.set_parent\(xdg_toplevel@(\d+)\)",
                             open(os.path.join(work, "program.log"), errors="replace").read())
        toplevels = re.findall(r"get_toplevel\(new id xdg_toplevel@(\d+)\)",
                               open(os.path.join(work, "program.log"), errors="replace").read())
        check(len(toplevels) >= 2 and (toplevels[-1], toplevels[0]) in parents,
              f"the error box's xdg_toplevel has the window's as its parent (set_parent: {parents}, toplevels {toplevels})")

        # Every button of the box's title bar: minimised, it comes back when the window is
        # clicked (weston activates a window's child instead of it); maximised, it stays as it
        # is; the pointer then moves over OK, which repaints the box.
        point_at(button(box["rect"], MINIMISE))
        wait_for(lambda: shown_surface(box["id"]) is None or None, "the error box to be minimised", timeout=5)
        point_at((rect[0] + rect[2] // 2, rect[1] + TITLE // 2))
        wait_for(lambda: shown_surface(box["id"]), "the error box to come back when the window is clicked", timeout=5)
        box = weston.window(program, 1, "the error box back")
        point_at(button(box["rect"], MAXIMISE))
        time.sleep(1.0)
        after = weston.window(program, 1, "the error box after maximise")
        check(weston.alive(program, "the program") and after["rect"][2:] == box["rect"][2:],
              f"the error box's maximise button changes nothing ({box['rect']} -> {after['rect']})")
        box = after
        # ... and its size is fixed again: a drag at its lower right corner, where Qt's title
        # bar lets a window be resized, leaves it as large as it was.
        corner = (box["rect"][0] + box["rect"][2] - 2, box["rect"][1] + box["rect"][3] - 2)
        run("xdotool", "mousemove", "--sync", str(corner[0]), str(corner[1]), "mousedown", "1")
        for step in range(1, 9):
            run("xdotool", "mousemove", str(corner[0] + 15 * step), str(corner[1] + 10 * step), "sleep", "0.05")
        run("xdotool", "mouseup", "1")
        after = weston.window(program, 1, "the error box after a drag at its corner")
        check(after["rect"][2:] == box["rect"][2:],
              f"the error box keeps its fixed size after the maximise ({box['rect']} -> {after['rect']})")
        box = after
        ok = find("push button", "OK")
        extents = ok.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        for step in range(5):  # over OK a bit at a time, as a hand moves
            point_at((box["rect"][0] + SIDE + extents.x + 2 + step * extents.width // 5,
                      box["rect"][1] + TITLE + extents.y + extents.height // 2), click=False)
            time.sleep(0.1)
        time.sleep(1.0)
        check(weston.alive(program, "the program"), "the program survives the box's buttons and the pointer over OK")
        if screenshot:
            run("import", "-window", "root", screenshot)
        point_at(button(box["rect"], CLOSE))
        wait_for(lambda: len(weston.views(program)) == 1 or None, "the error box to close", timeout=5)
        check(text_of(result) == "51,1241", "the result stays after the error")

        click(find("text", "Betrag"), rect)
        run("xdotool", "key", "ctrl+a", "BackSpace")
        type_text("100")
        click(berechnen, rect)
        wait_for(lambda: text_of(result) == "51,1292" or None, "the next result")
        check(text_of(result) == "51,1292", "the window converts after every button was clicked")

        point_at(button(rect, CLOSE))
        code = program.wait(timeout=20)
        check(code == 0, f"the window's close button ends the process with exit code 0 (it was {code})")
    except BaseException:
        if program is not None:
            try:
                print("weston:", weston.views(program), "\n", outline(), flush=True)
            except Exception as error:  # the diagnostics must not hide the failure itself
                print("no diagnostics:", error, flush=True)
        raise

sys.exit(report())
